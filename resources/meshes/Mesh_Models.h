// Mesh_Models: the five solid models of the show, each put together from
// the builder's parts and brought to its exact table sizes: UFO models 1 to
// 4 (flying saucers of growing detail, the disc in the x-y plane, the dome
// towards +z) and the jump gate (a corridor of rings and struts along y).
#pragma once

#include <string>
#include <vector>

#include "resources/meshes/Mesh_Builder.h"

// A model's parts depend on two small numbers: how many of a repeated
// detail it carries and how many of its hull's bands are cut into facets
// (each changes the normals by a band's worth). The generator tries every
// pair and keeps the one the exact adjustments finish with the fewest
// adjustments (the first such in the order details, then cuts).
struct Meshgen_Model {
  Meshgen_Target Target;
  void (*Build)(Meshgen_Builder& builder, int details, int cuts);
  int Details_From, Details_To;  // inclusive
  int Cuts_To;                   // 0 .. Cuts_To, inclusive
};

// Builds the model with the best pair of numbers for its counts and makes
// the adjustments; returns the reason when no pair fits.
std::string Meshgen_Build_Model(const Meshgen_Model& model, Meshgen_Builder& builder);

// The five models in the order of the tables: UFO 1 .. 4, then the gate.
const std::vector<Meshgen_Model>& Meshgen_Models();

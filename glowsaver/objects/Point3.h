// Point3: a point or direction in model space, three float32 coordinates.
// The blob sphere, the sprite-cloud shapes and the solid models use it.
#pragma once

struct Point3 {
  float X = 0, Y = 0, Z = 0;
};

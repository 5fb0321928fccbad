/*
 * Returns the version string the build defines as GLOWSAVER_VERSION.
 */
#include "platform/Build_Info.h"

const char* Program_Version() { return GLOWSAVER_VERSION; }

// Build_Info: what the build knows of the programs it makes.
#pragma once

// The programs' version, the project's version in the build ("1.0.0").
const char* Program_Version();

/*
 * Asks a throwaway GL context for the renderer's video memory, and the platform for the processor
 * clock.
 */
#include "saverdeck/Deck_Sys_Info.h"

#include "platform/Platform_GL.h"
#include "platform/Platform_System_Info.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

uint64_t Video_Memory_Bytes() {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  // Each step needs the one before it, and any failure gives 0.
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return 0;
  const auto lookup = [&](const char* name) { return reinterpret_cast<void*>(context.getProcAddress(name)); };
  // The query needs two entries of the table only; others may be missing.
  Gl_Bind(lookup);
  const uint64_t bytes = Gl_Video_Memory_Bytes(lookup);
  Gl_Unbind();
  context.doneCurrent();
  return bytes;
}

double Measure_CPU_MHz() { return Cpu_Speed_MHz(); }

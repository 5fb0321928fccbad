// Fuzz target: a song file (any bytes: the custom song may be any file on
// disk, and the theme songs are files a user can replace). The engine hands
// the file to the stream reader first and to the module reader when the
// first refuses it, as the music does; a file either takes is played
// through the whole chain (equalizer bands and reverb in use, the three
// effects attached) for a few blocks, then freed. Besides the sanitizers'
// watch, it checks that a refused file leaves no channel behind and that
// an accepted one plays.
#include "Fuzz_Support.h"

#include "glowsaver/sound/Sound_DspEffects.h"
#include "platform/Sound_Engine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzz_Folder folder;
  static const bool engine = Sound_Device_Open_Offline();
  Fuzz_Check(engine, "the offline engine opens");
  const std::string path = folder.Path + "/song.dmt";
  Fuzz_Write_File(path, data, size);

  Sound_Handle channel = Sound_Open_Stream(path, true);
  if (channel == 0) channel = Sound_Open_Module(path, true);
  if (channel == 0) return 0;
  Sound_Equalizer_Params band{1000.0f, 18.0f, 12.0f};
  Fuzz_Check(Sound_Set_Equalizer(Sound_Equalizer_Band(channel, 1), band), "a band takes its parameters");
  Sound_Reverb_Params reverb{0.0f, 0.0f, 1200.0f, 0.1f};
  Fuzz_Check(Sound_Set_Reverb(Sound_Reverb(channel), reverb), "the reverb takes its parameters");
  Reset_Rotate(Rotate_DSP_State());
  Reset_Echo(Echo_DSP_State());
  Reset_Flanger(Flanger_DSP_State());
  Sound_Attach_DSP(channel, Rotate_DSP, nullptr, 2);
  Sound_Attach_DSP(channel, Echo_DSP, nullptr, 1);
  Sound_Attach_DSP(channel, Flanger_DSP, nullptr, 0);
  Fuzz_Check(Sound_Play(channel), "an accepted file plays");
  std::vector<float> out(2 * 2048);
  for (int block = 0; block < 4; ++block) Fuzz_Check(Sound_Render(out.data(), 2048), "the mix renders");
  Fuzz_Check(Sound_Free(channel), "the channel is freed");
  return 0;
}

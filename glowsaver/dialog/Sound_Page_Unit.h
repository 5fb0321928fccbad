// Sound_Page_Unit: the handlers of the settings dialog's Sound page: the
// music choice, autoplay, "Disable all music", the volume, the three sample
// effects, the reverb and the equalizer, and the page filled from the shared
// values when the dialog starts (Load_Sound_Controls).
//
// The handlers work on the dialog's control records (Dialog_Controls); the
// dialog's widgets show those records and forward the user's changes to
// them. Install_Sound_Page_Handlers hangs the handlers on the records; the
// dialog runs ComboBox_SelectMusicChange when the user picks a music item
// and the label handlers when the underlined labels are clicked. Sliders
// reach the shared levels, and check boxes the effect flags, only through
// the settings file (Apply). GUI thread.
#pragma once

struct Dialog_Controls;

// The filter of the file dialog of "Browse File...".
extern const char* const Music_File_Filter;

// Sets the On_Click and On_Change handlers of the Sound page's controls.
void Install_Sound_Page_Handlers(Dialog_Controls& d);
// The music choice: plays the chosen song (or opens the file dialog for
// "Browse File..."), then applies the page's effect controls to it.
void ComboBox_SelectMusicChange(Dialog_Controls& d);
// The underlined labels (" Click to Restore Defaults! "): the volume slider
// to 50; the three effect boxes unchecked; the reverb slider to 20; the
// three equalizer sliders to 20 - each followed by its change.
void Label_Volume_Click(Dialog_Controls& d);
void Label_DSP_Effects_Click(Dialog_Controls& d);
void Label_Reverb_Click(Dialog_Controls& d);
void Label_Equalizer_Click(Dialog_Controls& d);
// Fills the page from the shared values; with autoplay on, the music starts.
void Load_Sound_Controls(Dialog_Controls& d);

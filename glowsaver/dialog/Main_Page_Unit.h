// Main_Page_Unit: the handlers of the settings dialog's Main page (video
// options, start-up overlay, gamma), of the start-tunnel group under the
// preview and of the Control page (tunnel velocity, skin and preset changers,
// special effects), and the enabling of Apply and Restore.
//
// Like Sound_Page_Unit, the handlers work on the dialog's control records
// (Dialog_Controls): Install_Main_Page_Handlers hangs them on the records'
// On_Click / On_Change members, and the dialog's widgets show the records and
// forward the user's changes. Where a control acts on the preview at once
// (velocity, random velocities, the start tunnel, special effects) the
// handler changes the shared values or calls the director's operations;
// those that act only on an open dialog check Dialog_Visible, so the
// settings reader, which sets the controls before the dialog shows, starts
// nothing. Everything else reaches the show through the settings file
// (Apply). GUI thread.
#pragma once

struct Dialog_Controls;

void Install_Main_Page_Handlers(Dialog_Controls& d);

// Entering a settings control or group box, changing the page, and the
// gamma and skins shortcut labels enable both Apply and Restore.
void Enable_Apply_And_Restore(Dialog_Controls& d);

// The underlined shortcut labels of the gamma slider: "Brighter" moves it
// to its minimum, "Darker" to its maximum.
void glLabel_Brighten_Click(Dialog_Controls& d);
void glLabel_Darken_Click(Dialog_Controls& d);

// A start-tunnel radio button (1 Plasma, 2 Morphing, 3 Whirlpool) has become
// checked while the dialog shows (its record's click handler runs only when
// its check changes, so a click on the checked one does nothing): the
// preview's tunnel swaps style, as the key 107 does, and the group takes no
// clicks until the swap ends. Plasma does nothing while a style-1 layer is
// drawn, Whirlpool nothing while a style-2 layer is.
void Start_Tunnel_Click(Dialog_Controls& d, int radio);
// The end of a style swap: the group takes clicks again.
void Start_Tunnel_Swap_Ended(Dialog_Controls& d);

// "Stop Effects now!": the texture drifts end, the show starts again, the
// special-effects box is unchecked (which disables and hides the button).
void BitBtn_StopEffectsClick(Dialog_Controls& d);

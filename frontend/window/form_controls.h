// Every control that a handler touches, page by page, as it is at the start. They are the window's whole data model:
// handlers read them afresh at each click. The layouts of the pages own them.
#pragma once

#include <array>

#include "frontend/scripts/resize_table.h"
#include "frontend/window/controls.h"
#include "frontend/window/dialogs.h"

namespace zorbel {

// The size passed to number_edit for average and maximum bitrates: 8500 takes four of the five
// digits.
inline constexpr int bitrate_digits = 5;

// The initialisers run when the window is constructed, before any page function, and create real
// widgets, so a QApplication must exist first. A new control also has to be placed in a layout,
// which gives it its parent and thereby its owner.
struct FilesControls {
    QPushButton* Button1 = button("Source Directory", "Your AVS or D2V source directory");
    QLineEdit* Edit1 = edit();
    QPushButton* Button2 = button("Target Dirctory", "This is your M2V Output directory");
    QLineEdit* Edit8 = edit();

    // Two Pass starts on and CQ starts disabled, so the two can't both be on at the start; the
    // hint of CQ tells the user to uncheck this one first.
    QCheckBox* CheckBox43 = checked(check_box("Two Pass"));
    QLabel* Label2 = label("Average");
    QLineEdit* Edit2 = number_edit("", bitrate_digits);
    QLabel* Label3 = label("Maximum");
    QLineEdit* Edit3 = number_edit("", bitrate_digits);
    QCheckBox* CheckBox44 = disabled(check_box("CQ", "Constant quantiser. Uncheck Two Pass first."));
    // From here to CheckBox45 the controls belong to the constant quantiser and start hidden, in
    // keeping with the unchecked CQ box.
    QLabel* Label36 = hidden(label("Quant Value"));
    QLineEdit* Edit34 = hidden(number_edit("5.000"));
    QLabel* Label37 = hidden(label("P-Factor"));
    QComboBox* ComboBox18 = hidden(factor_box());
    QLabel* Label38 = hidden(label("B-Factor"));
    QComboBox* ComboBox19 = hidden(factor_box());
    QLabel* Label39 = hidden(label("Max Bitrate"));
    // This 8500 is set here and not stored. The bitrate kept as "Max Bitrate For CQ" is that of
    // Edit33 on the template page.
    QLineEdit* Edit35 = hidden(number_edit("8500"));
    // Checked while hidden, so isChecked() alone doesn't show that the constant quantiser is in
    // use.
    QCheckBox* CheckBox45 = hidden(checked(check_box("VBV/maxbitrate")));

    // Starts checked to match the visible Button3; the unchecked CheckBox34 goes with Button11,
    // which starts hidden.
    QCheckBox* CheckBox33 = checked(check_box("Open Template for One, Two Pass,or CQ"));
    QCheckBox* CheckBox34 = check_box("Open Template w/Bitrate or CQ in INI file");
    QPushButton* Button3 = main_button("Open Template");
    QPushButton* Button11 = hidden(main_button("Open Template w/Bitrates or CQ in INI File"));
    FileDialog OpenDialog1 = template_dialog(FileDialog::Kind::open);

    QListWidget* ListBox2 = list_box();  // only shows the encode lines; the batch itself is ListBox5
    QPushButton* Button14 = button("Reset Application For New Batch");
};

// The choices for generated scripts. None of them is in the table of stored texts in form.cpp, so
// FormCreate leaves them at their initial state.
struct ScriptControls {
    static constexpr char overscan_hint[] = "Compensate for overscan by clicking here";

    QCheckBox* CheckBox19 = check_box("No Resize",
                                      "Check this if your avi is already dvd compliant and doesn't need to be "
                                      "resized.  You still need to Generate a Script.");
    QCheckBox* CheckBox16 = check_box("1 Block Overscan", overscan_hint);
    QCheckBox* CheckBox17 = check_box("2 Blocks Overscan", overscan_hint);
    // Null pointers until the buttons are made, so nothing may read a choice before that. The
    // length comes from ResizeTable, and a new row there makes room for another button without a
    // change here.
    std::array<QRadioButton*, ResizeTable.size()> RadioButton12to29{};  // made from the rows of the table
    QComboBox* ComboBox13 = combo_box({"*.avi", "*.mpg", "*.mkv"}, "The files that get a script");
    QComboBox* ComboBox12 = combo_box({"AviSource", "DirectShowSource"}, "The filter that opens them");
    QComboBox* ComboBox5 =
        showing("converttoyv12() # for progressive video.",
                combo_box({"converttoyv12() # for progressive video",
                           "converttoyv12(interlaced=true) # for interlaced video", "# no colorspace conversion"},
                          "The colour conversion of scripts without denoising"));
    QPushButton* Button34 = main_button("Generate Avisynth Scripts");
    QListWidget* ListBox3 = list_box();
};

// Controls for denoising, sharpening, reinterpolation and up to three further plugins with four
// free commands. Several entries begin with #, which starts a comment in Avisynth, so such a line
// has no effect in a script.
struct FilterControls {
    static constexpr char no_plugin[] = "# Enter Path To Custom Plugin Here";
    static constexpr char no_command[] = "# Enter Custom Command Here";
    static constexpr char picker_hint[] = "Press here to locate and select an avisynth plugin";
    static constexpr char plugin_hint[] =
        "Enter your additional avisynth plugin here or press the button to the left to locate and select the plugin.";

    // The raw string's own delimiters take the outer pair of parentheses: the first entry reads
    // (preset="movieHQ"), with its quotes and one pair left. The eight presets are the ones
    // explained by denoise_help.
    QComboBox* ComboBox2 =
        combo_box({R"((preset="movieHQ"))", R"((preset="movieLQ"))", R"((preset="animeHQ"))", R"((preset="animeLQ"))",
                   R"((preset="animeBQ"))", R"((preset="vhsBQ"))", R"((preset="GoodDV"))", R"((preset="NoisyDV"))"});
    QCheckBox* CheckBox22 = check_box("Convolution3D Progressive", "For progressive video.");
    QCheckBox* CheckBox23 = check_box("Convolution3D Interlaced TFF", "For most captures.");
    QCheckBox* CheckBox24 = check_box("Convolution3D Interlaced BFF", "For DV");
    QPushButton* Button7 =
        button("Preset Explanations", "Click here for detailed explanations of the Convolution3D presets.");

    QComboBox* ComboBox6 = combo_box({"# Don't Load Plugin", "LoadPlugin"});
    QComboBox* ComboBox7 = combo_box({"# Don't Sharpen", "Msharpen"});
    // The arguments are the starting value, the lowest and the highest: 10 within 0 to 255, as
    // sharpen_help describes it.
    UpDownEdit* Edit18 = new UpDownEdit(10, 0, 255);      // threshold
    UpDownEdit* Edit19 = new UpDownEdit(100, 0, 255);     // strength
    // The first entry is the default that sharpen_help names: false for the mask, true for highq.
    QComboBox* ComboBox8 = combo_box({"false", "true"});  // mask
    QComboBox* ComboBox9 = combo_box({"true", "false"});  // highq
    QPushButton* Button27 = button("MSharpen Preset Explanations");

    QComboBox* ComboBox11 = combo_box({"# Don't Load ReInterploate plugin", "LoadPlugin"});
    QComboBox* ComboBox10 = combo_box({"# ReInterpolate411 is turned off", "ReInterpolate411() # is Activated"});

    QPushButton* Button42 = browse_button(picker_hint);
    QLineEdit* Edit24 = edit(no_plugin, plugin_hint);
    QPushButton* Button43 = browse_button(picker_hint);
    QLineEdit* Edit25 = edit(no_plugin, plugin_hint);
    QPushButton* Button44 = browse_button(picker_hint);
    QLineEdit* Edit26 = edit(no_plugin, plugin_hint);
    FileDialog OpenDialog4{FileDialog::Kind::open, "Avisynth Plugin (*.dll)"};
    QLineEdit* Edit27 = edit(no_command);
    QLineEdit* Edit28 = edit(no_command);
    QLineEdit* Edit29 = edit(no_command);
    QLineEdit* Edit30 = edit(no_command);
};

// The settings of an encoder template and the list that shows its lines. Qt makes radio buttons
// exclusive among those with one parent, unless they are in a button group, so each set below
// needs a parent or a group of its own. Joining two sets would let a click in one clear the other.
struct TemplateControls {
    // Starts unchecked, with both of its bitrate boxes disabled to match; the box and their
    // enabled state have to stay in step.
    QCheckBox* CheckBox18 = check_box("Enable bitrates for the Template");
    QLineEdit* Edit10 = disabled(number_edit("", bitrate_digits));  // average
    QLineEdit* Edit11 = disabled(number_edit("", bitrate_digits));  // maximum

    // None of the three starts checked, so a reader has to handle the case of no choice.
    QRadioButton* RadioButton1 = radio_button("Fast");
    QRadioButton* RadioButton2 = radio_button("Normal");
    QRadioButton* RadioButton3 = radio_button("Best");

    QRadioButton* RadioButton4 = radio_button("8", "For LOW bitrates");
    QRadioButton* RadioButton5 = radio_button("9", "For NORMAL bitrates");
    QRadioButton* RadioButton6 = radio_button("10", "For HIGH bitrates");
    QRadioButton* RadioButton7 = radio_button("11", "NOT Dvd compliant");

    QCheckBox* CheckBox14 = check_box("SMP");
    QCheckBox* CheckBox13 = check_box("No SMP");
    QCheckBox* CheckBox15 = check_box("QV Log file");
    QPushButton* Button33 = browse_button("Select the folder of the encoder's log");
    QLineEdit* Edit17 = edit();
    QCheckBox* CheckBox3 = check_box("Run Silent");
    QCheckBox* CheckBox2 = check_box("3:2 Pulldown");
    QCheckBox* CheckBox36 = check_box("One Pass");
    QCheckBox* CheckBox37 = check_box("Chromaformat");
    QComboBox* ComboBox14 = combo_box({"420", "422"});
    QCheckBox* CheckBox38 = check_box("IntraVlc");
    QComboBox* ComboBox15 = combo_box({"0", "1"});

    QCheckBox* CheckBox4 = check_box("Auto GOP");
    UpDownEdit* Edit6 = new UpDownEdit(12, 12, 18);
    QCheckBox* CheckBox5 = check_box("Closed GOP");
    QCheckBox* CheckBox6 = check_box("Man. GOP");
    // A manual GOP may be 1 to 18 long and starts at 15, with 2 B pictures out of at most 2.
    UpDownEdit* Edit5 = new UpDownEdit(15, 1, 18);  // GOP length
    UpDownEdit* Edit4 = new UpDownEdit(2, 0, 2);    // B pictures
    QCheckBox* CheckBox12 = check_box("Wait");
    UpDownEdit* Edit16 = new UpDownEdit(5, 0, 5);
    QCheckBox* CheckBox27 = check_box("Last I Frame");
    QCheckBox* CheckBox32 = check_box("AQ");
    UpDownEdit* Edit23 = new UpDownEdit(1, 0, 4);

    QCheckBox* CheckBox26 = check_box("VBR Bias");
    UpDownEdit* Edit21 = new UpDownEdit(0, 0, 100);
    QCheckBox* CheckBox28 = check_box("Lumgain");
    UpDownEdit* Edit20 = new UpDownEdit(0, 0, 4);
    QCheckBox* CheckBox29 = check_box("AVSMemory");
    QLineEdit* Edit22 = number_edit();
    // The only radio button in this struct that starts checked, so this set has a choice from the
    // beginning.
    QRadioButton* RadioButton30 = checked(radio_button("Idle"));
    QRadioButton* RadioButton31 = radio_button("Low");
    QRadioButton* RadioButton32 = radio_button("Normal");
    QRadioButton* RadioButton33 = radio_button("High");
    QCheckBox* CheckBox31 = check_box("AVSReload");

    QCheckBox* CheckBox30 = check_box("Use Lossless Intermediate");
    QPushButton* Button41 = disabled(button("Set Loss Less Path"));

    // The fields down to Edit33 are disabled at the start, matching this unchecked box. The files
    // page has its own controls for the same kind of settings, from Edit34 on.
    QCheckBox* CheckBox39 = check_box("Constant Quantization");
    QLineEdit* Edit32 = disabled(number_edit("5.000"));
    QCheckBox* CheckBox40 = disabled(check_box("P-factor for quant"));
    QComboBox* ComboBox16 = disabled(factor_box());
    QCheckBox* CheckBox41 = disabled(check_box("B-factor for quant"));
    QComboBox* ComboBox17 = disabled(factor_box());
    // Checked although disabled: code that reads it has to look at CheckBox39 as well.
    QCheckBox* CheckBox42 = disabled(checked(check_box("check VBV/max bitrate")));
    // Made empty here, then filled by FormCreate with the stored text or 8500. Being disabled
    // doesn't keep it from being saved.
    QLineEdit* Edit33 = disabled(number_edit());  // maximum bitrate

    // Auto detect starts on, and the field order buttons TFF and BFF start disabled with it.
    QCheckBox* CheckBox7 = checked(check_box("auto detect"));
    QCheckBox* CheckBox9 = check_box("Progressive");
    QCheckBox* CheckBox10 = check_box("Interlaced");
    QCheckBox* CheckBox11 = check_box("Digital Video Source");
    QRadioButton* RadioButton10 = disabled(radio_button("TFF"));
    QRadioButton* RadioButton11 = disabled(radio_button("BFF"));

    QRadioButton* RadioButton8 = radio_button("4:3");
    QRadioButton* RadioButton9 = radio_button("16:9");

    QComboBox* ComboBox1 =
        combo_box({"mpeg", "zvd", "notch", "muro1", "qv", "qvlow", "kelpi1cd", "hvsgood", "hvsbetter", "hvsbest",
                   "orelin6", "orelin7", "pim1", "pim2", "pim3", "mpeg standard"});

    QListWidget* ListBox1 = list_box();
    QPushButton* Button35 = main_button("Generate Template");
    QPushButton* Button6 = main_button("Save Template");
    FileDialog SaveDialog2 = template_dialog(FileDialog::Kind::save);
    QLineEdit* Edit7 = edit("Write your own line here");
    QPushButton* Button9 = button("Enter Your Own Text");
    QPushButton* Button8 = button("Clear Selected Line");
    QPushButton* Button15 = button("Reset for New Template");
    QPushButton* Button40 = button("Set Data Base Path");
};

struct PulldownControls {
    // The size passed for the two rate boxes; 23.976 takes six of the fifteen characters.
    static constexpr int rate_length = 15;

    QPushButton* Button16 =
        button("Pulldown Output Directory", "This is the Directory your Pulldown files will be Output too");
    QLineEdit* Edit12 = edit();
    QPushButton* Button17 = button("23.976 --> 29.97", "Adds standard pulldown");
    QPushButton* Button18 = button("23.976 --> 25.00", "Adds irregular pulldown.  Progressive NTSC to PAL 25fps");
    QPushButton* Button19 = button("25.00 --> 29.97", "Adds irregular pulldown.  PAL 25fps to NTSC 29.97fps");
    // The lowest source rates in the hint are two thirds of the target rate: 25 * 2 / 3 = 16.67
    // and 29.97 * 2 / 3 = 19.98. The boxes are given a length only, not this limit.
    QPushButton* Button20 = button("custom", "Adds custom pulldown.  No lower than 16.67 for PAL and 19.98 for NTSC");
    QLineEdit* Edit13 = number_edit("", rate_length);  // source rate
    QLineEdit* Edit14 = number_edit("", rate_length);  // destination rate
    QListWidget* ListBox4 = list_box();
};

struct AudioControls {
    QPushButton* Button23 = button("Audio Output Directory",
                                   "Your Audio output directory has already been selected for you however you can "
                                   "change that directory by clicking here.");
    QLineEdit* Edit15 = edit();
    // The entries are bare type numbers; their meaning is only in the hint, so the two have to
    // agree.
    QComboBox* ComboBox4 = combo_box({"0", "1", "2", "3"},
                                     "type 0 : no dither -- type 1 : no noise shaping -- type 2 : triangular dither "
                                     "-- type 3 : ATH based noise shaping ");
    // AC3 BITRATE is not among the nine rates, so a reader has to be ready for a text that isn't a
    // number until the user picks one.
    QComboBox* ComboBox3 = showing(
        "AC3 BITRATE",
        combo_box({"128", "160", "192", "224", "256", "320", "384", "448", "512"}, "Select your ac3 bitrate here."));
    QPushButton* Button21 = button("2 Channel AC3 Encoding", "Create 2 channel AC3 files.");
    QPushButton* Button25 = button("Upmix 2 Channel to 5.1 AC3", "Upmix your Avi's 2 channel audio to 5.1 AC3");
    QPushButton* Button26 = button("5.1 source to 5.1 AC3", "If your Avi has 5.1 MP3 or 5.1 Wav audio then use this.");
    QCheckBox* CheckBox20 = check_box("Extract Wav with 48k Resample");
    QCheckBox* CheckBox21 = check_box("Extract Wav without Resample");
    QPushButton* Button38 = button("Export Wav Files");
    QListWidget* ListBox5 = list_box();
};

struct GuideControls {
    QPushButton* Button28 = main_button("Click here to open the online Zorbel userguide");
    QPushButton* Button30 = button("Click here to post questions or comments on the development page");
    QPushButton* Button29 = button("Click here to donate to this project");
};

struct LogControls {
    QPlainTextEdit* Memo1 = memo("This will show a log for Movra, Aften, and  DGpulldown.");
    QPushButton* Button4 = main_button("Start Your Batch Process");
    QPushButton* Button31 = button("Abort the Process", "Warning!  This will close all open dos command boxes!");
    QPushButton* Button32 = button("Save Log File");
    QCheckBox* CheckBox25 = check_box("Shut Down System When Done  -- No log file will be saved --");
};

// Templates and scripts share the one text box Memo2, but each kind has an open and a save dialog
// of its own.
struct ReviewControls {
    QPlainTextEdit* Memo2 = memo();
    QPushButton* Button36 =
        button("Review Previoiusly Saved Templates", "Click this to open previously saved templates.");
    FileDialog OpenDialog2 = template_dialog(FileDialog::Kind::open);
    QPushButton* Button37 = button("Save Edited Template", "If you altered your template click here to save it");
    FileDialog SaveDialog3 = template_dialog(FileDialog::Kind::save);
    QPushButton* Button10 = button("Review Avs Script");
    FileDialog OpenDialog3{FileDialog::Kind::open, "avs (*.avs)", "avs"};
    QPushButton* Button22 = button("Save Edited Avs Script");
    FileDialog SaveDialog4{FileDialog::Kind::save, "AVS (*.avs)", "avs"};
};

struct SetupControls {
    QPushButton* Button24 = button("Change Path to Zorbel");
    // Stored under the key Path, and the only folder in the table of stored texts with a fallback
    // path.
    QLineEdit* Edit9 = edit();  // the tools directory
};

struct MediaInfoControls {
    QPushButton* Button45 = button("Select Directory to get Media Info",
                                   "Click here to select a directory that you want to get  Media Info on");
    // Not in the table of stored texts, so FormClose doesn't keep it for the next session.
    QLineEdit* Edit31 = edit();
    QPushButton* Button46 =
        main_button("Get Media Info", "After selecting your directory Click here to get information about your files.");
    QPlainTextEdit* Memo3 = memo();
};

}  // namespace zorbel

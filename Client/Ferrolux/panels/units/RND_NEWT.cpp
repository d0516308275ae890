/*
 * Builds a single-channel panel from a table, then changes two of its buttons by hand. One
 * parameter switch is locked in its off position, and an unbound picture button is made to toggle
 * by itself. Layout and meters are passed on to the widget set, and two number lists tell the
 * linking code which controls take part.
 */
#include "panels/units/RND_NEWT.h"

#include "panels/framework/EquipImages.h"

namespace
{
    using enum PanelWidgetKind;

    // The unbound button takes row 0, so controls 0 to 15 sit one row after their number, and
    // control 17 comes before 16. Look up a parameter's widget by control number, as getButton (1)
    // does for "Phase", and use a row position only for widgets numbered -1.
    constexpr PanelRow rows[] = {
        PanelControl {  -1, imageButton,    "RND_NEWT/button_red_2f.png",                    0,    2,   54, 0, 28, 56 },
        PanelControl {   0, discrete,       "RND_NEWT/knob_mic_4f.png",                      4,   44,   52 },
        PanelControl {   1, twoState,       "RND_NEWT/button_yellow_2f.png",                 0,  104,   69 },
        PanelControl {   2, continuous,     "RND_NEWT/knob_white_90f.png",                  90,  130,   57 },
        PanelControl {   3, twoState,       "RND_NEWT/button_green_2f.png",                  0,  178,   69 },
        PanelControl {   4, continuous,     "RND_NEWT/knob_black_90f.png",                  90,  205,   58 },
        PanelControl {   5, twoState,       "RND_NEWT/button_green_2f.png",                  0,  266,   69 },
        PanelControl {   6, continuous,     "RND_NEWT/knob_red_90f.png",                    90,  292,   58 },
        PanelControl {   7, twoState,       "RND_NEWT/button_white_2f.png",                  0,  347,   73 },
        PanelControl {   8, continuous,     "RND_NEWT/knob_black_90f.png",                  90,  373,   58 },
        PanelControl {   9, continuous,     "RND_NEWT/knob_red_90f.png",                    90,  436,   59 },
        PanelControl {  10, twoState,       "RND_NEWT/button_white_2f.png",                  0,  492,   73 },
        PanelControl {  11, continuous,     "RND_NEWT/knob_red_90f.png",                    90,  514,   59 },
        PanelControl {  12, twoState,       "RND_NEWT/button_green_2f.png",                  0,  578,   72 },
        PanelControl {  13, continuous,     "RND_NEWT/knob_black_90f.png",                  90,  609,   59 },
        PanelControl {  14, continuous,     "RND_NEWT/knob_white_90f.png",                  90,  668,   58 },
        PanelControl {  15, continuous,     "RND_NEWT/knob_red_90f.png",                    90,  729,   59 },
        PanelControl {  17, switchDiscrete, "RND_NEWT/button_silk_3f.png",                   3,  825,   39 },
        PanelControl {  16, twoState,       "RND_NEWT/button_white_2f.png",                  0,  779,   77 },
        PanelControl {  18, continuous,     "RND_NEWT/knob_white_90f.png",                  90,  875,   24 },
        PanelMeter   {   0,                 "RND_NEWT/meter_top_9f.png",                     9,  809,  100, PanelMeterRule::segmentMaskWord },
        PanelMeter   {   1,                 "RND_NEWT/meter_bottom_9f.png",                  9,  809,  128, PanelMeterRule::segmentMaskWord },
    };
    // Despite the name, this holds each control that is not a two-state button, including the
    // stepped knob 0 and the three-position switch 17.
    constexpr int linkableSliders[] = { 0, 2, 4, 6, 8, 9, 11, 13, 14, 15, 18, 17 };
    // These are the two-state buttons except number 1, which is locked and so stays out of
    // linking.
    constexpr int linkableButtons[] = { 3, 5, 7, 10, 12, 16 };
}

RND_NEWT::RND_NEWT (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // "Phase" is shown off and cannot be clicked; it shows its parameter again only when that
    // changes from elsewhere.
    if (auto* phase = widgets.getButton (1))
    {
        phase->setEnabled (false);
        // Without a notification the button's listeners are not called, so showing it off does not
        // write "off" to the parameter through them.
        phase->setToggleState (false, juce::dontSendNotification);
    }

    auto& red = redButton();
    // Logs the widths of the two pictures once per panel built. A width of 0 means that the
    // picture did not load, since an empty juce::Image reports 0.
    juce::Logger::writeToLog (" normal: " + juce::String (red.getNormalImage().getWidth())
                              + ", down: " + juce::String (red.getDownImage().getWidth()));
    // An ImageButton draws its down picture while its toggle state is on, so each click swaps the
    // picture and it stays until the next click.
    red.setClickingTogglesState (true);
}

void RND_NEWT::resized() { widgets.layout(); }
void RND_NEWT::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> RND_NEWT::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> RND_NEWT::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
// The 0 is a row position, not a control number: it must remain the first row of the table. The
// cast throws std::bad_cast if another kind of widget is put there.
juce::ImageButton& RND_NEWT::redButton() const { return dynamic_cast<juce::ImageButton&> (*widgets.getWidget (0)); }

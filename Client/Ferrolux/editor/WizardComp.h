#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>

class Session;

/** The tour's outside pages: fixed https addresses, never taken from a setting or the server. */
namespace WebPages
{
    inline constexpr auto support      = "https://www.example.com/support/";
    inline constexpr auto tourVideo1   = "https://video.example.com/tutorials/connecting";
    inline constexpr auto tourVideo2   = "https://video.example.com/tutorials/choosing-a-rack";
    inline constexpr auto tourVideo3   = "https://video.example.com/tutorials/sources";
    inline constexpr auto tourVideo4   = "https://video.example.com/tutorials/bouncing";
}

/** The first-run tour: a yellow call-out box over the main editor that explains one area per
    step, selects the tab the step talks about and points at it with an arrow head. Fourteen
    fixed steps, "<<" and ">>" ("Done" on the last), a close cross and, on some steps, a link
    opened through WebLauncher.

    The main editor adds it hidden and always on top, sizes it 350 x 180 and shows it. Showing
    restarts at step 1; hiding it (close cross, "Done", or the editor) stores "showWizard" "no".
    Destroying it while shown stores nothing. Message thread. */
class WizardComp : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ActionListener
{
public:
    struct Step
    {
        int x = 0, y = 0;        // top left corner in the 1330 x 900 editor
        int tab = 0;             // 0 CONNECTION, 1 SOURCE, 2 EQUIPMENT, 3 BOUNCE, 4 SCHEDULE
        int arrow = 0;           // 0 none, 1 top (up), 2 bottom (down), 3 left, 4 right
        juce::String text;
        juce::String linkText;   // empty: no link
        juce::String url;
    };

    static constexpr int numSteps = 14;

    /** The fourteen steps, keys 0 to 13. */
    static const std::map<int, Step>& getSteps();

    /** Where a step's subject lies now, in the parent's coordinates; empty when the parent
        cannot tell (the step's table position is used then). Set by the main editor. */
    std::function<juce::Rectangle<int> (int step)> findTarget;

    /** The box's top left corner for a step of size w x h: with a target, the arrow's tip
        touches the target's near edge (a step without arrow stands beside its target, covering
        none of it); kept inside `area` when that is not empty. */
    static juce::Point<int> placeFor (const Step& step, juce::Rectangle<int> target, int w, int h,
                                      juce::Rectangle<int> area);
    /** The tip of a step's arrow in the box's own coordinates (nothing for arrow 0). */
    static std::optional<juce::Point<int>> arrowTipFor (int arrow, int w, int h);

    /** Call after the editor created its tabbed component and before adding the tabs. */
    WizardComp (Session& session, juce::TabbedComponent& tabs);
    ~WizardComp() override;

    /** Applies the current step: texts, position, the step's tab, buttons and link. */
    void showStep();

    int getCurrentStep() const noexcept { return currentStep; }
    juce::String getStepText() const { return stepLabel.getText(); }
    juce::String getText() const { return textLabel.getText(); }
    juce::HyperlinkButton& getLinkButton() noexcept { return linkButton; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getPrevButton() noexcept { return prevButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    /** A link that opens through WebLauncher instead of the browser call of its base. */
    class LinkButton : public juce::HyperlinkButton
    {
    public:
        LinkButton();
        void clicked() override;
    };

    void listen (bool on);
    /** Moves the box to where the current step belongs. */
    void placeBox();

    int currentStep = 0;
    juce::Label textLabel, stepLabel;
    LinkButton linkButton;
    juce::ImageButton closeButton;
    juce::TextButton prevButton { "<<" }, nextButton { ">>" };
    juce::DropShadowEffect shadow;
    Session& session;
    juce::TabbedComponent& tabs;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WizardComp)
};

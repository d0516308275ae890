/*
 * Drives a guided tour from a fixed table. showStep() applies the entry at currentStep to the
 * labels, the tabs, the buttons and the link, then has the box placed by placeBox(). Button clicks
 * and session messages change currentStep or leave it, and mostly end in another showStep(), so
 * the controls are worked out in one place. placeFor() and arrowTipFor() compute the position from
 * their arguments alone, and paint() draws the arrow at the same tip. Showing or hiding the
 * component starts or ends the tour through visibilityChanged().
 */
#include "editor/WizardComp.h"

#include "panels/framework/BuiltInImages.h"
#include "panels/framework/WebLauncher.h"
#include "session/Session.h"

namespace
{
    constexpr auto onlineSupport = "Online Support";
    constexpr auto videoTutorial = "Video Tutorial";
}

// The map is built on the first call and shared by all boxes, so references into it stay valid.
// Its keys must run from 0 to numSteps - 1 without a gap: showStep(), placeBox() and paint() look
// up with at(), which throws on a missing key.
const std::map<int, WizardComp::Step>& WizardComp::getSteps()
{
    // Values follow the order of Step's fields: x, y, tab, arrow, text, link text, address. Entry
    // 5 therefore falls back to the corner (370, 185), selects tab 2 and has its arrow on the
    // left. An empty link text hides the link button.
    static const std::map<int, Step> steps {
        { 0, { 200, 140, 0, 0,
               "Welcome to Halvorin - your connection to real analog gear in the cloud.  This tour will explore the main "
               "aspects of the plugin.  The tour can be started at any time by clicking on the tour button at the bottom "
               "left corner.",
               onlineSupport, WebPages::support } },
        { 1, { 255, 295, 0, 1,
               "The connection tab is used to configure and establish the connection between the plugin and the cloud "
               "server.  Enter your account email and password here, or create an account above.", {}, {} } },
        { 2, { 255, 340, 0, 1,
               "Standard routing uses the public internet for streaming your audio.  AWS routing uses the global Amazon "
               "private network. Those in North America should start with standard routing while others should start "
               "with AWS.", {}, {} } },
        { 3, { 255, 422, 0, 1,
               "Pick a larger buffer size for if your connection has limited bandwidth.  Pick a smaller size for lower "
               "latency.  Set the transmit format to lossless format at your DAW sample rate.  Use compressed format if "
               "you experience connection interruptions.",
               videoTutorial, WebPages::tourVideo1 } },
        { 4, { 255, 570, 0, 1,
               "Choose the physical rack of gear you will connect to.  The 'Halvorin' rack has the largest selection of "
               "equipment, but you can also change this to connect to mastering chains.  Connect now to establish your "
               "streaming connection to the server.",
               videoTutorial, WebPages::tourVideo2 } },
        { 5, { 370, 185, 2, 3,
               "This is the main tab for using the analog devices.  Insert a device here. You can continue to add more "
               "devices to create a chain.  Right click on a device to remove it or insert a device before it.", {}, {} } },
        { 6, { 665, 206, 2, 1,
               "Use this to switch between two active chains of equipment that you can build up independently.  Easily "
               "copy the chains back and forth to create two versions and then switch between them for easy A/B "
               "comparison.", {}, {} } },
        { 7, { 875, 206, 2, 1,
               "You can save and recall your own presets in this menu, or use the factory presets.  These 'chain' presets "
               "save all devices and all controls on each device, as well as robotic linking, mix, mid side, input and "
               "output faders, etc.", {}, {} } },
        { 8, { 665, 250, 2, 2,
               "With your device now inserted, use the controls in the equipment panel below to remotely control the "
               "device. The faders at the far left and right control the audio level before and after the device.", {}, {} } },
        { 9, { 310, 195, 2, 2,
               "Set 'Link L/R' to 'Absolute' to physically link the physical left/right controls of the device if any "
               "exist. Using 'Relative' will preserve any delta between the contols while still linking them.", {}, {} } },
        { 10, { 665, 640, 2, 2,
                "You can add your favorite devices here.  You can monitor the status when you are not using them, and you "
                "can double click to quickly add them to the active rack.  Adding devices here does not cost anything.", {}, {} } },
        { 11, { 390, 600, 1, 0,
                "Use this source tab to configure the audio source into the analog gear.  In the plugin, it can be a DAW "
                "audio track streaming to the server (default) or a file on the server. You can upload your DAW track "
                "audio to create a file on the server.",
                videoTutorial, WebPages::tourVideo3 } },
        { 12, { 860, 340, 3, 0,
                "Use this bounce tab to set your bounce settings and previously bounced files that are stored on the "
                "server. After loading a server file in the source panel, use bounce button to start your bounce.  Your "
                "completed bounces can be saved on the server and also downloaded to your local machine.",
                videoTutorial, WebPages::tourVideo4 } },
        { 13, { 900, 300, 4, 0,
                "If you are a subscriber, this schedule tab allows you to view, create, and cancel reservations for one "
                "or more devices. Pick one or more devices on the left, or a preset, and then drag in the schedule to "
                "create the reservation. ", {}, {} } },
    };

    return steps;
}

// The text and page given here last until showStep() puts in those of a step that has a link.
WizardComp::LinkButton::LinkButton()
    : juce::HyperlinkButton (onlineSupport, juce::URL (WebPages::support))
{
}

void WizardComp::LinkButton::clicked()
{
    // Never the base class's own browser call: the launcher opens fixed https pages only.
    WebLauncher::open (getURL().toString (false));
}

// Both references are kept, so the session and the tabs must outlive the box.
WizardComp::WizardComp (Session& s, juce::TabbedComponent& t)
    : session (s), tabs (t)
{
    setAlwaysOnTop (true);

    textLabel.setFont (juce::Font (14.0f));
    textLabel.setJustificationType (juce::Justification::centred);
    textLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    stepLabel.setFont (juce::Font (12.0f));
    stepLabel.setJustificationType (juce::Justification::left);
    stepLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colours::mediumpurple.darker (0.4f));

    const auto cross = BuiltInImages::closeCross();
    // The flags keep the button at the size resized() gives it and scale the cross to fit with its
    // proportions kept. The images follow in the order normal, mouse over, pressed.
    closeButton.setImages (false, true, true,
                           cross, 1.0f, juce::Colours::transparentBlack,
                           cross, 0.7f, juce::Colour (0x12faf0e6),
                           cross, 1.0f, juce::Colours::transparentBlack);

    for (auto* c : std::initializer_list<juce::Component*> { &textLabel, &stepLabel, &closeButton, &prevButton, &nextButton })
        addAndMakeVisible (c);

    closeButton.addListener (this);
    prevButton.addListener (this);
    nextButton.addListener (this);
    // Added without being shown, because showStep() decides per step whether there is a link.
    addChildComponent (linkButton);

    listen (true);

    shadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 8, { 8, 8 }));
    setComponentEffect (&shadow);

    currentStep = 0;
    // There is no parent, size or findTarget yet, so this places the box at the table position of
    // step 0. resized() and visibilityChanged() place it again later.
    showStep();
}

WizardComp::~WizardComp()
{
    // The base class keeps a plain pointer to the effect, and the shadow member is destroyed
    // before the base, so it is detached first.
    setComponentEffect (nullptr);
    listen (false);
}

// The flag keeps registration and removal paired: the constructor and the first showing both ask
// for true, and the second request does nothing. The destructor can likewise ask for false after
// the box was hidden.
void WizardComp::listen (bool on)
{
    if (on == listening)
        return;

    listening = on;

    if (on)
        session.addActionListener (this);
    else
        session.removeActionListener (this);
}

void WizardComp::showStep()
{
    const auto& s = getSteps().at (currentStep);
    // The label and the button tests below count from 1, so currentStep 4 reads "Step 5 of 14".
    const int n = currentStep + 1;

    stepLabel.setText ("Step " + juce::String (n) + " of " + juce::String (numSteps), juce::dontSendNotification);
    textLabel.setText (s.text, juce::dontSendNotification);

    // Before the editor adds its tabs (the first step at construction) there is nothing to select.
    if (s.tab < tabs.getNumTabs())
        tabs.setCurrentTabIndex (s.tab, true);

    // After the tab switch: the step's subject is laid out on the page now showing.
    placeBox();

    prevButton.setEnabled (n != 1);
    // Step 5 asks the user to connect, so ">>" stays off there until the session is connected. The
    // state is read only here, which is why the connect and disconnect messages call showStep()
    // again.
    nextButton.setEnabled (n != 5 || session.isConnected());
    nextButton.setButtonText (n == numSteps ? "Done" : ">>");

    linkButton.setVisible (s.linkText.isNotEmpty());

    if (s.linkText.isNotEmpty())
    {
        linkButton.setButtonText (s.linkText);
        linkButton.setURL (juce::URL (s.url));
    }

    // The arrow depends on the step, so it must be redrawn even when the box keeps its place.
    repaint();
}

// These points must match the triangles in paint(), or the box would be placed for a tip drawn
// elsewhere. For 350 x 180 they are (175, 4), (116, 168), (4, 90) and (338, 90) for arrows 1 to 4.
std::optional<juce::Point<int>> WizardComp::arrowTipFor (int arrow, int w, int h)
{
    switch (arrow)
    {
        case 1: return juce::Point<int> (w / 2, 4);
        case 2: return juce::Point<int> (w / 3, h - 12);
        case 3: return juce::Point<int> (4, h / 2);
        case 4: return juce::Point<int> (w - 12, h / 2);
        default: return std::nullopt;
    }
}

// Finds where the tip should lie in the parent, then subtracts the tip's offset inside the box.
// With arrow 3, a 350 x 180 box and a 60 x 40 target at (100, 200), the tip belongs at (166, 220);
// less (4, 90) this gives the corner (162, 130).
juce::Point<int> WizardComp::placeFor (const Step& step, juce::Rectangle<int> target, int w, int h,
                                       juce::Rectangle<int> area)
{
    // A target without width or height counts as unknown. The table position is returned as it is,
    // without being limited to the area.
    if (target.isEmpty())
        return { step.x, step.y };

    constexpr int gap = 6, besideGap = 30;   // the tip stands clear of the target's edge
    juce::Point<int> tipAt;

    // The box lies on the side opposite to where its arrow points: an arrow at the top puts the
    // box below the target. Without an arrow tipAt stays unused.
    switch (step.arrow)
    {
        case 1: tipAt = { target.getCentreX(), target.getBottom() + gap }; break;
        case 2: tipAt = { target.getCentreX(), target.getY() - gap }; break;
        case 3: tipAt = { target.getRight() + gap, target.getCentreY() }; break;
        case 4: tipAt = { target.getX() - gap, target.getCentreY() }; break;
        default: break;
    }

    juce::Point<int> topLeft;

    if (const auto tip = arrowTipFor (step.arrow, w, h))
        topLeft = tipAt - *tip;
    else
        topLeft = { target.getRight() + besideGap, target.getY() };   // beside it, level with its top

    // The inner jmax keeps the upper limit from falling below the lower one when the box is larger
    // than the area. A 350 wide box in a 300 wide area at 0 would have the limit -50; it is raised
    // to 0 and the box starts at the left edge. Limiting can move the tip away from the target.
    if (! area.isEmpty())
        topLeft = { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), topLeft.x),
                    juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - h), topLeft.y) };

    return topLeft;
}

void WizardComp::placeBox()
{
    const auto& s = getSteps().at (currentStep);
    const auto target = findTarget != nullptr ? findTarget (currentStep) : juce::Rectangle<int>();
    const auto area = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : juce::Rectangle<int>();
    setTopLeftPosition (placeFor (s, target, getWidth(), getHeight(), area));
}

void WizardComp::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (juce::Colour (0xffffffe0));
    // The strip of 8 pixels at the right and bottom is left free for the shadow, which is offset
    // by the same amount. jmax keeps the size from going negative before the box has been given
    // one.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (w - 8, 0), (float) juce::jmax (h - 8, 0), 8.0f);

    juce::Path arrow;

    // The heads lie inside the yellow body. Arrow 4, for example, ends at w - 12, 4 pixels before
    // the body's edge at w - 8.
    switch (getSteps().at (currentStep).arrow)
    {
        case 1: arrow.addTriangle ((float) (w / 2), 4.0f, (float) (w / 2 - 10), 14.0f, (float) (w / 2 + 10), 14.0f); break;
        case 2: arrow.addTriangle ((float) (w / 3), (float) (h - 12), (float) (w / 3 - 10), (float) (h - 22), (float) (w / 3 + 10), (float) (h - 22)); break;
        case 3: arrow.addTriangle (4.0f, (float) (h / 2), 14.0f, (float) (h / 2 + 10), 14.0f, (float) (h / 2 - 10)); break;
        case 4: arrow.addTriangle ((float) (w - 12), (float) (h / 2), (float) (w - 22), (float) (h / 2 - 10), (float) (w - 22), (float) (h / 2 + 10)); break;
        default: return;
    }

    g.setColour (juce::Colours::black);
    g.fillPath (arrow);
}

void WizardComp::resized()
{
    const int w = getWidth(), h = getHeight();

    // The position depends on the size through the arrow's tip, so a new size needs a new place.
    placeBox();
    stepLabel.setBounds (20, 5, 120, 20);
    // The text ends 60 pixels above the bottom, which leaves 20 pixels between it and the row of
    // buttons at h - 40.
    textLabel.setBounds (20, 20, w - 40, h - 80);
    closeButton.setBounds (w - 37, 5, 20, 20);
    prevButton.setBounds (w / 2, h - 40, 60, 20);
    nextButton.setBounds (prevButton.getRight() + 10, h - 40, 60, 20);
    linkButton.setBounds (7, h - 40, 130, 20);
}

// Every way of hiding the box passes through here, so the setting is written in this one place and
// not by the buttons.
void WizardComp::visibilityChanged()
{
    if (isVisible())
    {
        currentStep = 0;
        showStep();
        listen (true);
    }
    else
    {
        listen (false);
        session.getUserSettings().setValue ("showWizard", "no");
    }
}

void WizardComp::buttonClicked (juce::Button* button)
{
    if (button == &prevButton)
    {
        if (currentStep > 0)
            --currentStep;

        showStep();
    }
    else if (button == &nextButton)
    {
        if (currentStep < numSteps - 1)
        {
            ++currentStep;
        }
        else
        {
            // currentStep stays at the last step; the next showing sets it back to 0.
            setVisible (false);
        }

        showStep();
    }
    else if (button == &closeButton)
    {
        setVisible (false);
    }
}

void WizardComp::actionListenerCallback (const juce::String& message)
{
    if (message == SessionText::serverConnected)
    {
        // Connecting is what this step asks for, so success moves the tour on. On other steps the
        // message just refreshes the controls.
        if (currentStep == 4)
            currentStep = 5;

        showStep();
    }
    else if (message == SessionText::serverDisconnected)
    {
        // The step is kept; if it is the connect step, ">>" is switched off again.
        showStep();
    }
}

#pragma once

#include "editor/ConnectionTab.h"
#include "editor/EquipTab.h"
#include "editor/MyShapeButton.h"
#include "editor/ScheduleComp.h"
#include "editor/Settings.h"
#include "editor/WizardComp.h"
#include "files/BounceComp.h"
#include "files/SourceComp.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/OverlayDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MainProcessor;
class Session;

/** The plug-in's editor, 1330 x 900: the six tab pages, the bottom bar (credits, cost, status
    line, "Live stream paused...", "Tour" and, in the standalone program, play and stop), the
    version label, the tooltip window and the first-run tour.

    It follows the session through "server connected" / "server disconnected", the file
    store's "download write failed: " and the settings' "settings updated", and polls the
    session every 250 ms (timer 1); timer 2 (30 ms) drives the meters of the EQUIPMENT and
    SOURCE pages, and timer 0 is the 1500 ms one-shot that clears "Buffer underflow".
    Asynchronous work reaches it through a SafePointer. Message thread. */
class MainEditor : public juce::MultiTimer,
                   public juce::AudioProcessorEditor,
                   public juce::Button::Listener,
                   public juce::ActionListener
{
public:
    enum TabIndex { connectionIndex, sourceIndex, equipmentIndex, bounceIndex, scheduleIndex, preferencesIndex };
    enum TimerId { underflowTimer, statusTimer, meterTimer };

    static constexpr int editorWidth = 1330, editorHeight = 900;
    static constexpr int statusPeriodMs = 250, meterPeriodMs = 30, underflowHoldMs = 1500;

    /** Builds everything and records itself as the session's dialog parent. Message thread. */
    MainEditor (MainProcessor& processor, Session& session);
    ~MainEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The bare space bar toggles standalone playback; other keys go on. */
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback (int timerId) override;

    /** The 250 ms status poll. */
    void updateStatus();
    /** Shows the tour when "showWizard" is "yes", hides it otherwise. */
    void applyShowWizard();
    /** The desktop's scale from "uiSize" (1 = 0.8, 2 = 1.0, 3 = 1.2; others leave it); the
        editor keeps its own size through it, so the window around it is fitted again. */
    void applyUiSize();
    /** Where the tour's step points, in this editor's coordinates; empty for a step whose
        subject is not showing (the step then keeps its usual place). */
    juce::Rectangle<int> getTourTarget (int step);
    /** Starts the first-start survey, or goes straight on to applyShowWizard when none is due. */
    void showReferralSurvey();

    //==============================================================================
    // Members in construction order; tests reach them directly.
    bool isStandalone = false;
    bool offlineCountdownShown = false;
    int bounceLock = 0;
    MyLookAndFeel lookAndFeel;
    ConnectionTab connectionTab;
    SourceComp sourceComp;
    EquipTab equipTab;
    BounceComp bounceComp;
    ScheduleComp scheduleComp;
    Settings settings;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TabBarButton* scheduleTabButton = nullptr;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component::SafePointer<OverlayDialog> noticeDialog;
    juce::String lastNoticeText;
    WizardComp wizard;
    juce::TextButton tourButton;
    juce::Label creditsLabel, costLabel;
    MyShapeButton stopButton;
    MyShapeButton playButton;
    juce::Label statusLabel, versionLabel, pausedLabel;
    Session* session = nullptr;
    juce::String lastTimeWarning;

private:
    /** Selects a tab (with or without a change message) and records it in "tab". */
    void selectTab (int index, bool withChangeMessage);
    void storeCurrentTab();
    void setTabEnabled (int index, bool enabled);
    /** Disables every tab button but the two given, which keep their state. */
    void disableTabsExcept (int keepA, int keepB);
    void enableAllTabs();
    void applyTooltipSetting();
    /** Starts or stops standalone playback: a stream reset, then the flag follows. */
    void applyPlay (bool play);
    void applyBounceLock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainEditor)
};

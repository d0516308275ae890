#pragma once

#include "panels/framework/ControlMgr.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RackPresets;

/** The base of every equipment panel: the unit's front picture (which fixes the panel's
    size), the binding of its controls to the server (ControlMgr), the left/right link of
    stereo units and the unit's device presets. Message thread, except
    ControlMgr::parameterChanged.

    A panel creates its widgets, appends its link pairs (left-channel control first) and
    then calls addLinkListeners; it removes those listener registrations in its own
    destructor, before its widgets go.
*/
class EquipComp : public juce::Component,
                  public ControlMgr,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    struct SliderPair
    {
        juce::Slider* left = nullptr;
        juce::Slider* right = nullptr;
        float offset = 0.0f;
    };

    struct ButtonPair
    {
        juce::Button* left = nullptr;
        juce::Button* right = nullptr;
        bool invert = false;
    };

    /** backgroundFile is below the equipment image folder, e.g. "UA_1176/ua1176_bg.png". */
    EquipComp (Session& session, std::shared_ptr<Equip> unit, const juce::String& backgroundFile);
    EquipComp (Session* session, std::shared_ptr<Equip> unit, const juce::String& backgroundFile);
    ~EquipComp() override;

    /** True for units with program lists of their own: the title strip then hides its
        device-preset chooser and buttons. */
    virtual bool hasOwnPresets() const;
    /** The background's size (0 without image); the title strip sizes the panel to it. */
    virtual int getImageHeight() const;
    virtual int getImageWidth() const;
    /** Called every 30 ms for the selected rack slot's panels; copies meter values into
        the panel's widgets. */
    virtual void refreshMeters();
    /** Controls that a dual title strip links between a left and a right panel of the same
        model, element i with element i. */
    virtual std::vector<juce::Component*> getLinkableSliders();
    virtual std::vector<juce::Component*> getLinkableButtons();
    /** Called after the rack's contents changed. */
    virtual void rackChanged();

    /** Registers the panel as listener of both members of every pair (once each). */
    void addLinkListeners();

    /** 1 none, 2 absolute, 3 relative (the ids of the "Link L/R:" items). Entering 2 or 3
        takes each slider pair's offset (0, or right - left) and moves the right control to
        left + offset; button pairs copy (2) or remember whether they differ (3). */
    void setLinkMode (int mode);
    int getLinkMode() const noexcept { return linkMode; }

    void loadFactoryPreset (const juce::String& name);
    void loadUserPreset (const juce::String& name);
    void saveUserPreset (const juce::String& name);
    void deleteUserPreset (const juce::String& name);

    /** Writes "name" (instance name) and "id" (unit number), then the PARAM elements. */
    void saveEquipState (juce::XmlElement& element);

    const juce::Image& getBackground() const noexcept { return background; }

    void paint (juce::Graphics& g) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    std::vector<SliderPair> sliderPairs;
    std::vector<ButtonPair> buttonPairs;
    // The same lists under the names some panel code uses.
    std::vector<SliderPair>& sliderLinkPairs = sliderPairs;
    std::vector<ButtonPair>& buttonLinkPairs = buttonPairs;

protected:
    juce::Image background;
    int linkMode = 1;
    RackPresets* presets = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipComp)
};

#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel channel strip shown as the tabs "LEFT" and "RIGHT", each one complete strip
    on the same picture, with linked left and right controls. Its size is the strip picture
    plus the tab bar. Message thread. */
class SSL_4000 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SSL_4000/dummy.jpg";
    static constexpr auto stripFile = "SSL_4000/ssl_4000_bg.jpg";
    static constexpr int tabBarDepth = 30;

    SSL_4000 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    int getImageWidth() const override;
    int getImageHeight() const override;
    void refreshMeters() override;
    void resized() override;

    /** One channel's strip: draws the strip picture at its own size at the origin. */
    class BgPanel : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        const juce::Image* image = nullptr;
    };

    BgPanel leftStrip, rightStrip;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    PanelWidgets leftWidgets;
    PanelWidgets rightWidgets;  // declared last: it owns the link pairs and undoes them first
    juce::Image strip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_4000)
};

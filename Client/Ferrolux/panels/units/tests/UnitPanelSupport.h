#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"
#include "testing/SessionFixture.h"

#include <functional>
#include <memory>

/** Helpers for the model panels' tests: a panel built on the real catalogue, and generic
    access to what its widgets show. Message thread. */
namespace unitpanels
{
    /** Builds panel type P over the catalogue's list of unitName, sized to its picture; the
        unit's record holds the given meter values from the start. */
    template <typename P>
    std::unique_ptr<P> build (SessionFixture& fixture, const juce::String& unitName, const juce::String& model,
                              const std::vector<double>& meterValues = std::vector<double> (4, 0.0))
    {
        auto unit = SessionFixture::makeUnit (unitName, model, 7, (int) meterValues.size());

        for (size_t i = 0; i < meterValues.size(); ++i)
            unit->meterValues.set ((int) i, meterValues[i]);

        auto panel = std::make_unique<P> (fixture.session(), unit, fixture.session().getEquipParams (unitName));
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        return panel;
    }

    /** A built panel seen through its base and its widgets. */
    struct Built
    {
        std::unique_ptr<EquipComp> panel;
        PanelWidgets* widgets = nullptr;
    };

    using Builder = std::function<Built (SessionFixture&, const std::vector<double>& meterValues)>;

    template <typename P>
    Builder builder (const char* unitName, const char* model)
    {
        return [=] (SessionFixture& fixture, const std::vector<double>& meterValues)
        {
            auto panel = build<P> (fixture, unitName, model, meterValues);
            auto* widgets = &panel->widgets;
            return Built { std::move (panel), widgets };
        };
    }

    /** The value a control widget shows: a slider's value, a button's 0 or 1. */
    double valueOf (const juce::Component* widget);

    /** Moves a control as a user would: a slider to v, a button to v != 0, listeners told. */
    void moveTo (juce::Component* widget, double v);

    /** Every row's value, in row order (-1 for a row that is no control). */
    std::vector<double> snapshot (const PanelWidgets& widgets);

    /** Writes a picture into the test-artefact folder's "panel-pictures" folder. */
    bool savePicture (const juce::Image& image, const juce::String& name);

    /** Lets pending async notifications run. */
    void settle();

    /** The row of the control bound to a parameter index, or -1. */
    int rowOf (const PanelWidgets& widgets, int parameterIndex);

    struct Setting
    {
        int index;
        double value;
    };

    /** Controls are named by parameter index. The panel gets the settings, then the link mode,
        then one control moves; afterwards the listed controls hold their values and every
        other control is where it was before the move. */
    struct LinkCase
    {
        const char* what;
        Builder build;
        std::vector<Setting> before;
        int mode;
        Setting move;
        std::vector<Setting> after;
    };

    /** Builds the case's panel with the given meter values and checks it (gtest expectations). */
    void checkLinkCase (const LinkCase& c, const std::vector<double>& meterValues);

    /** Every meter's current frame, in meter order. */
    std::vector<int> framesOf (const PanelWidgets& widgets);

    /** A panel built with the given meter values shows atBuild, and after one refresh
        afterRefresh. */
    struct MeterCase
    {
        const char* what;
        Builder build;
        std::vector<double> values;
        std::vector<int> atBuild;
        std::vector<int> afterRefresh;
    };

    void checkMeterCase (const MeterCase& c);
}

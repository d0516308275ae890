/*
 * Turns a table of control and meter rows into child components of a panel, places them, feeds the
 * meters and undoes the wiring at destruction. widgets[i] belongs to rows[i] throughout, and
 * meters points to the indicators in row order without owning them, so rows and widgets must not
 * be reordered after build. Other methods find a control by its parameter index through
 * getControlForIndex, which sees only controls bound to a parameter. Link pairs live in the
 * EquipComp given to addLinkPairs, and the destructor takes them out again.
 */
#include "panels/framework/PanelWidgets.h"

#include "panels/framework/EquipComp.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/FrameMaths.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/PanelRules.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/SliderDiscrete.h"
#include "panels/framework/SliderTextBox.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/SwitchDiscrete.h"
#include "session/Equip.h"
#include "session/Session.h"

#include <algorithm>
#include <stdexcept>

namespace
{
    juce::String imageName (const char* image)
    {
        return image != nullptr ? juce::String (image) : juce::String();
    }

    // build sends both push-button kinds to makeStepButton, so it does not reach the null result
    // at the end. A new widget kind needs a case here or a branch in build; otherwise a null entry
    // would land in widgets and be dereferenced.
    std::unique_ptr<juce::Component> makeControl (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const PanelControl& row)
    {
        const auto image = imageName (row.image);

        switch (row.kind)
        {
            case PanelWidgetKind::continuous:     return std::make_unique<SliderContinuous> (tree, id, image, row.frames);
            case PanelWidgetKind::discrete:       return std::make_unique<SliderDiscrete> (tree, id, image, row.frames);
            case PanelWidgetKind::switchDiscrete: return std::make_unique<SwitchDiscrete> (tree, id, image, row.frames);
            case PanelWidgetKind::twoState:       return std::make_unique<SwitchCustom> (tree, id, image);
            case PanelWidgetKind::textBox:        return std::make_unique<SliderTextBox> (tree, id);
            case PanelWidgetKind::led:            return std::make_unique<LED> (image);
            case PanelWidgetKind::stepButton:
            case PanelWidgetKind::imageButton:    break;
        }

        return {};
    }

    /** A push button drawn from one image: normal above pressed, sized to one half. */
    std::unique_ptr<juce::ImageButton> makeStepButton (const PanelControl& row, const juce::String& name)
    {
        auto button = std::make_unique<juce::ImageButton> (name);
        setHalfImages (*button, EquipImages::loadEquipmentImage (imageName (row.image)));
        return button;
    }

    juce::RangedAudioParameter* parameterAt (const AudioParameter::ParamList& params, int index)
    {
        // Tested before the cast, which would turn -1 into a huge size_t. The exception leaves the
        // PanelWidgets constructor; when the panel is being made by createPanelGuarded, its text
        // becomes the logged reason.
        if (index < 0)
            throw std::out_of_range ("panel row with a negative parameter index");

        auto* parameter = params.at ((size_t) index);

        if (parameter == nullptr)
            throw std::out_of_range ("panel row without a parameter");

        return parameter;
    }

    /** The control name of a parameter: its name after the unit name and ": ". */
    juce::String controlName (const juce::RangedAudioParameter& parameter)
    {
        const auto name = parameter.getName (256);
        // Only the first separator counts: "A: B: C" gives "B: C". A name without one is kept
        // whole, since fromFirstOccurrenceOf would return an empty string for it.
        return name.contains (": ") ? name.fromFirstOccurrenceOf (": ", false, false) : name;
    }

    // Puts the meters after all the controls, so they are drawn on top. A front that has to mix
    // the two passes PanelRow entries to the other constructor.
    std::vector<PanelRow> joined (std::span<const PanelControl> controls, std::span<const PanelMeter> meters)
    {
        std::vector<PanelRow> rows (controls.begin(), controls.end());
        rows.insert (rows.end(), meters.begin(), meters.end());
        return rows;
    }
}

// One listener serves all step buttons of a PanelWidgets. It finds the row by the button's
// position in widgets, and as build registers it with step buttons only, that row holds a
// PanelControl and std::get cannot throw.
struct PanelWidgets::StepListener : public juce::Button::Listener
{
    explicit StepListener (PanelWidgets& o) : owner (o) {}

    void buttonClicked (juce::Button* button) override
    {
        for (size_t i = 0; i < owner.widgets.size(); ++i)
            if (owner.widgets[i].get() == button)
                owner.step (std::get<PanelControl> (owner.rows[i]));
    }

    PanelWidgets& owner;
};

PanelWidgets::PanelWidgets (juce::Component& parentToUse,
                            Session& session,
                            const AudioParameter::ParamList& params,
                            std::span<const PanelRow> rowTable)
    : parent (parentToUse),
      rows (rowTable.begin(), rowTable.end())
{
    build (session, params);
}

PanelWidgets::PanelWidgets (juce::Component& parentToUse,
                            Session& session,
                            const AudioParameter::ParamList& params,
                            std::span<const PanelControl> controls,
                            std::span<const PanelMeter> meterTable)
    : parent (parentToUse),
      rows (joined (controls, meterTable))
{
    build (session, params);
}

// Works in two passes: the first creates the widgets, the second adds them to the parent. A row
// with a bad parameter index throws in the first pass, before the parent has gained any child.
void PanelWidgets::build (Session& session, const AudioParameter::ParamList& params)
{
    auto& tree = session.getParameterTree();
    widgets.reserve (rows.size());

    for (const auto& row : rows)
    {
        if (const auto* control = std::get_if<PanelControl> (&row))
        {
            // Image buttons and LEDs are dealt with before any parameter lookup, because their
            // index is -1 and parameterAt would throw on it.
            if (control->kind == PanelWidgetKind::imageButton)
            {
                widgets.push_back (makeStepButton (*control, {}));
            }
            else if (control->kind == PanelWidgetKind::led)
            {
                widgets.push_back (makeControl (tree, {}, *control));
            }
            else if (control->kind == PanelWidgetKind::stepButton)
            {
                // Named as the control it steps; it needs that control's place in the list.
                auto button = makeStepButton (*control, controlName (*parameterAt (params, control->index)));

                // Made with the first step button, so a null stepListener tells the destructor
                // that there is nothing to unregister.
                if (stepListener == nullptr)
                    stepListener = std::make_unique<StepListener> (*this);

                button->addListener (stepListener.get());
                widgets.push_back (std::move (button));
            }
            else
            {
                widgets.push_back (makeControl (tree, parameterAt (params, control->index)->getParameterID(), *control));
            }

            // The second false makes child components of the widget let clicks through as well.
            if ((control->flags & PanelFlag::ignoresMouse) != 0)
                widgets.back()->setInterceptsMouseClicks (false, false);
        }
        else
        {
            const auto& meter = std::get<PanelMeter> (row);
            // A negative follows marks an ordinary meter, which refreshMeters feeds; otherwise the
            // indicator is handed the parameter here and refreshMeters leaves it alone.
            auto* followed = meter.follows >= 0 ? parameterAt (params, meter.follows) : nullptr;
            auto indicator = std::make_unique<Indicator> (meter.meterIndex, imageName (meter.image), meter.frames, followed, meter.inverted);
            // The raw pointer is taken before ownership moves to widgets. Each meter row adds one
            // entry, in row order, and refreshMeters counts on that to pair rows with indicators.
            meters.push_back (indicator.get());
            widgets.push_back (std::move (indicator));
        }
    }

    // Children added later lie on top, so this loop must follow row order. A hidden widget stays
    // without a parent but remains in widgets, where getControlForIndex still finds it.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto* control = std::get_if<PanelControl> (&rows[i]);

        if (control == nullptr || (control->flags & PanelFlag::hidden) == 0)
            parent.addAndMakeVisible (*widgets[i]);
    }
}

// The links are undone first, while the controls they point to still exist. linkedMembers may
// include controls of the PanelWidgets passed as leftMembers, so that object has to be destroyed
// after this one, and the linked panel must still be alive too.
PanelWidgets::~PanelWidgets()
{
    if (linkedPanel != nullptr)
    {
        for (auto* member : linkedMembers)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (member))
                slider->removeListener (linkedPanel);
            else if (auto* button = dynamic_cast<juce::Button*> (member))
                button->removeListener (linkedPanel);
        }

        auto isOurs = [this] (juce::Component* c)
        { return std::find (linkedMembers.begin(), linkedMembers.end(), c) != linkedMembers.end(); };

        // A pair goes as soon as either side is ours, so that the panel keeps no pair with a
        // pointer to a deleted control. Pairs added by other PanelWidgets stay.
        std::erase_if (linkedPanel->sliderPairs, [&] (const EquipComp::SliderPair& p) { return isOurs (p.left) || isOurs (p.right); });
        std::erase_if (linkedPanel->buttonPairs, [&] (const EquipComp::ButtonPair& p) { return isOurs (p.left) || isOurs (p.right); });
    }

    // These pointers refer to objects that widgets owns, so they are dropped before the owners go.
    meters.clear();

    while (! widgets.empty())
    {
        // Each widget is detached from listener and parent before it is deleted. Removing a
        // listener that was never added, or a hidden widget that was never a child, does nothing.
        if (auto* button = dynamic_cast<juce::Button*> (widgets.back().get()); button != nullptr && stepListener != nullptr)
            button->removeListener (stepListener.get());

        parent.removeChildComponent (widgets.back().get());
        widgets.pop_back();
    }
}

void setHalfImages (juce::ImageButton& button, const juce::Image& image)
{
    // The leading flags resize the button to the normal image at once, leave the images unscaled
    // when its bounds change, and keep their proportions. The empty middle image makes JUCE show
    // the normal one while the mouse is over the button.
    button.setImages (true, false, true,
                      EquipImages::topHalf (image), 1.0f, juce::Colours::transparentBlack,
                      juce::Image(), 1.0f, juce::Colours::transparentBlack,
                      EquipImages::bottomHalf (image), 1.0f, juce::Colours::transparentBlack);
}

// Gives the size of one displayed frame. A component that matches none of the types gets 0 by 0,
// so its row must supply w and h to be visible.
juce::Point<int> PanelWidgets::naturalSize (const juce::Component& c)
{
    if (auto* slider = dynamic_cast<const SliderCustom*> (&c))
        return { slider->getFrameWidth(), slider->getFrameHeight() };

    // The image holds both states one above the other, so a 40 by 60 image makes a 40 by 30
    // switch. The ImageButton branch below does not halve, because its normal image is already the
    // top half.
    if (auto* sw = dynamic_cast<const SwitchCustom*> (&c))
        return { sw->getImage().getWidth(), sw->getImage().getHeight() / 2 };

    if (auto* lamp = dynamic_cast<const LED*> (&c))
        return { lamp->getLampWidth(), lamp->getLampHeight() };

    if (auto* meter = dynamic_cast<const Indicator*> (&c))
        return { meter->getFrameWidth(), meter->getFrameHeight() };

    if (auto* button = dynamic_cast<const juce::ImageButton*> (&c))
    {
        const auto normal = button->getNormalImage();
        return { normal.getWidth(), normal.getHeight() };
    }

    return {};
}

// Positions come straight from the table, in the parent's own coordinates, and do not depend on
// the parent's current size.
void PanelWidgets::layout()
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& widget = *widgets[i];

        if (const auto* control = std::get_if<PanelControl> (&rows[i]))
        {
            if ((control->flags & PanelFlag::hidden) != 0)
                continue;

            // The size override needs both values: a row with w = 30 and h = 0 gets its natural
            // size in both directions.
            const auto size = control->w > 0 && control->h > 0 ? juce::Point<int> (control->w, control->h) : naturalSize (widget);
            widget.setBounds (control->x, control->y, size.x, size.y);
        }
        else
        {
            const auto& meter = std::get<PanelMeter> (rows[i]);
            const auto size = naturalSize (widget);
            widget.setBounds (meter.x, meter.y, size.x, size.y);
        }
    }
}

void PanelWidgets::refreshMeters (const Equip& unit)
{
    size_t k = 0;

    for (const auto& row : rows)
    {
        const auto* meter = std::get_if<PanelMeter> (&row);

        if (meter == nullptr)
            continue;

        // k has to advance for each meter row, including those skipped just below; otherwise later
        // rows would drive the wrong indicator.
        auto* indicator = meters[k++];

        if (meter->follows >= 0)
            continue;

        // The table must keep meterIndex within the unit's meterValues. Rows that follow a
        // parameter have already been skipped, so theirs is never used as an index.
        const auto value = unit.meterValues[meter->meterIndex];
        const auto frames = indicator->getFrameCount();

        // Rules with a fixed range of results are capped to the image: colour frame 2 on a
        // two-frame lamp shows frame 1. threeLevelLampFrame does this itself, while eighths and
        // thirds are passed on as they are and expect strips of 8 and 3 frames.
        switch (meter->rule)
        {
            case PanelMeterRule::level:             indicator->setFrame (frameForMeterLevel (value, frames)); break;
            case PanelMeterRule::segmentMask:       indicator->setFrame (frameForSegmentMask (value, frames, MaskSource::truncated)); break;
            case PanelMeterRule::segmentMaskSingle: indicator->setFrame (frameForSegmentMask (value, frames, MaskSource::viaSingle)); break;
            case PanelMeterRule::segmentMask64:     indicator->setFrame (frameForSegmentMask (value, frames, MaskSource::low32Of64)); break;
            case PanelMeterRule::stack:             indicator->setFrame (frameForStack (value, frames)); break;
            case PanelMeterRule::segmentMaskWord:   indicator->setFrame (frameForSegmentMask (maskWord (value), frames)); break;
            case PanelMeterRule::colourLamp:        indicator->setFrame (std::min (colourLampFrame (value, false), frames - 1)); break;
            case PanelMeterRule::colourLampRedAbove:indicator->setFrame (std::min (colourLampFrame (value, true), frames - 1)); break;
            case PanelMeterRule::eighths:           indicator->setFrame (eighthsFrame (value)); break;
            case PanelMeterRule::thirds:            indicator->setFrame (thirdsFrame (value)); break;
            case PanelMeterRule::levelStrip:        indicator->setFrame (std::min (levelStripFrame (value), frames - 1)); break;
            case PanelMeterRule::signalLamp:        indicator->setFrame (std::min (signalLampFrame (value), frames - 1)); break;
            case PanelMeterRule::threeLevel:        indicator->setFrame (threeLevelLampFrame (value, frames)); break;
        }
    }
}

void PanelWidgets::setRadioGroups (std::span<const PanelIndexList> groups)
{
    // Starts at 1 because JUCE takes 0 as no group. JUCE compares ids among siblings, and the
    // count restarts with each call, so equal ids under the same parent form one group.
    int id = 1;

    for (const auto& group : groups)
    {
        // An index without a button is skipped. A button that is already on when it joins turns
        // the others in its group off, and the notification tells their listeners.
        for (const auto index : group)
            if (auto* button = getButton (index))
                button->setRadioGroupId (id, juce::sendNotification);

        ++id;
    }
}

void PanelWidgets::addLinkPairs (EquipComp& panel,
                                 std::span<const PanelPair> sliderPairs,
                                 std::span<const PanelPair> buttonPairs,
                                 const PanelWidgets* leftMembers)
{
    // Only one panel is remembered, and the destructor cleans up that one alone, so later calls
    // must name the same panel. They may add further pairs.
    jassert (linkedPanel == nullptr || linkedPanel == &panel);
    // The left control can come from another PanelWidgets, for fronts whose two channels are built
    // from separate tables; the right one is always looked up here.
    const auto& leftSource = leftMembers != nullptr ? *leftMembers : *this;
    linkedPanel = &panel;

    for (const auto& pair : sliderPairs)
    {
        auto* left = dynamic_cast<juce::Slider*> (leftSource.getControlForIndex (pair.left));
        auto* right = dynamic_cast<juce::Slider*> (getControlForIndex (pair.right));
        jassert (left != nullptr && right != nullptr);

        // A missing index and a widget of the wrong type both end up as null. Debug builds stop at
        // the assertion; release builds leave out the whole pair, so no half-filled entry reaches
        // the panel.
        if (left != nullptr && right != nullptr)
        {
            panel.sliderPairs.push_back ({ left, right, 0.0f });
            linkedMembers.insert (linkedMembers.end(), { left, right });
        }
    }

    for (const auto& pair : buttonPairs)
    {
        auto* left = dynamic_cast<juce::Button*> (leftSource.getControlForIndex (pair.left));
        auto* right = dynamic_cast<juce::Button*> (getControlForIndex (pair.right));
        jassert (left != nullptr && right != nullptr);

        if (left != nullptr && right != nullptr)
        {
            panel.buttonPairs.push_back ({ left, right, false });
            linkedMembers.insert (linkedMembers.end(), { left, right });
        }
    }

    // Called after both loops, when the slider and button pairs of this call are all in the
    // panel's lists.
    panel.addLinkListeners();
}

// The result keeps the order of indices but leaves out those without a bound control, so positions
// may shift: 4, 9, 2 with no control for 9 gives two entries. The components stay owned by
// widgets.
std::vector<juce::Component*> PanelWidgets::controlsFor (PanelIndexList indices) const
{
    std::vector<juce::Component*> found;

    for (const auto index : indices)
        if (auto* c = getControlForIndex (index))
            found.push_back (c);

    return found;
}

// row describes the step button, and its index names the control to move. The lookup cannot return
// the button itself, because isBound excludes step buttons. With 4 frames, a slider at 2 goes to 3
// and then to 0; if the target is absent or not a slider, the click has no effect.
void PanelWidgets::step (const PanelControl& row)
{
    auto* slider = dynamic_cast<juce::Slider*> (getControlForIndex (row.index));

    if (slider == nullptr)
        return;

    // Values at or above the last step (the host or a preset can set one the display has
    // no frame for) wrap to 0 as well.
    slider->setValue (nextStep (slider->getValue(), row.frames), juce::sendNotification);
}

// Keeps lookups by parameter index away from widgets that have none, and from step buttons, which
// carry the index of another control. Meter rows are not bound either, even when they follow a
// parameter. A new unbound widget kind must be excluded here too.
bool PanelWidgets::isBound (const PanelRow& row) noexcept
{
    const auto* control = std::get_if<PanelControl> (&row);
    return control != nullptr && control->kind != PanelWidgetKind::led && control->kind != PanelWidgetKind::stepButton
        && control->kind != PanelWidgetKind::imageButton;
}

// row counts controls and meters together, as in the table; a number outside it gives null.
juce::Component* PanelWidgets::getWidget (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) widgets.size()) ? widgets[(size_t) row].get() : nullptr;
}

const PanelRow* PanelWidgets::getRow (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? &rows[(size_t) row] : nullptr;
}

// When several rows bind the same parameter, the first in the table wins. Looking up -1 finds
// nothing, since build refuses a bound row with a negative index.
juce::Component* PanelWidgets::getControlForIndex (int parameterIndex) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (isBound (rows[i]) && std::get<PanelControl> (rows[i]).index == parameterIndex)
            return widgets[i].get();

    return nullptr;
}

// Null can mean that no control is bound to the index or that the control is of another type;
// getButton behaves the same way.
SliderCustom* PanelWidgets::getSlider (int parameterIndex) const noexcept
{
    return dynamic_cast<SliderCustom*> (getControlForIndex (parameterIndex));
}

juce::Button* PanelWidgets::getButton (int parameterIndex) const noexcept
{
    return dynamic_cast<juce::Button*> (getControlForIndex (parameterIndex));
}

// k counts meter rows only: in a table of control, meter, control, meter, getMeter (1) is the
// widget of row 3.
Indicator* PanelWidgets::getMeter (int k) const noexcept
{
    return juce::isPositiveAndBelow (k, (int) meters.size()) ? meters[(size_t) k] : nullptr;
}

/*
 * Runs a panel builder inside one catch-all block and falls back to a plain EquipComp when the
 * builder is missing or throws. The PanelCreator overload only wraps its arguments in a closure
 * and hands over to the std::function overload, which holds the logging and the fallback for both.
 */
#include "panels/framework/PanelCreation.h"

#include "infra/SafeNames.h"

#include <exception>

std::unique_ptr<EquipComp> createPanelGuarded (const juce::String& model,
                                               const juce::String& backgroundFile,
                                               const std::function<std::unique_ptr<EquipComp>()>& build,
                                               Session& session,
                                               std::shared_ptr<Equip> unit)
{
    juce::String reason;

    try
    {
        if (build != nullptr)
            return build();

        reason = "no panel class";
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    catch (...)
    {
        reason = "unknown error";
    }

    juce::Logger::writeToLog (" panel, could not build " + sanitiseForLog (model, 100) + ": " + sanitiseForLog (reason, 400));
    return std::make_unique<EquipComp> (session, std::move (unit), backgroundFile);
}

std::unique_ptr<EquipComp> createPanelGuarded (const juce::String& model,
                                               const juce::String& backgroundFile,
                                               PanelCreator creator,
                                               Session& session,
                                               std::shared_ptr<Equip> unit,
                                               const AudioParameter::ParamList& params)
{
    std::function<std::unique_ptr<EquipComp>()> build;

    // A null creator leaves build empty, which the other overload reports as "no panel class".
    // Capturing by reference is enough because build runs before this function returns. The
    // creator receives a copy of unit, so the fallback still has one.
    if (creator != nullptr)
        build = [&] { return creator (session, unit, params); };

    return createPanelGuarded (model, backgroundFile, build, session, unit);
}

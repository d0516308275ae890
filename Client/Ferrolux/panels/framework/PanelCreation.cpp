#include "panels/framework/PanelCreation.h"

#include "infra/SafeNames.h"

#include <exception>

std::unique_ptr<EquipComp> createPanelGuarded (const juce::String& model,
                                               const juce::String& backgroundFile,
                                               PanelCreator creator,
                                               Session& session,
                                               std::shared_ptr<Equip> unit,
                                               const AudioParameter::ParamList& params)
{
    juce::String reason;

    try
    {
        if (creator != nullptr)
            return creator (session, unit, params);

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

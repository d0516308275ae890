#include "catalogue/AudioParameter.h"
#include "catalogue/AudioParameterTable.h"
#include "catalogue/CatalogueParameters.h"

#include <stdexcept>

namespace
{
    juce::String toString (std::string_view text)
    {
        return juce::String (juce::CharPointer_UTF8 (text.data()),
                             juce::CharPointer_UTF8 (text.data() + text.size()));
    }

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const CatalogueTable::Row& row)
    {
        const auto name = toString (row.displayName);

        // Only blanks change, each one on its own: trailing blanks of a name stay as
        // underscores, so the id of a name with four trailing blanks ends in four.
        const juce::ParameterID id { name.replaceCharacter (' ', '_'), CatalogueTable::parameterVersionHint };

        if (row.kind == CatalogueTable::Kind::intParam)
            return std::make_unique<CatalogueIntParameter> (id, name,
                                                            (int) row.minimum,
                                                            (int) row.maximum,
                                                            (int) row.defaultValue,
                                                            CatalogueTable::highestStepOf (row.displayName));

        // The plain form gives the range a step of 0.01, whatever its width.
        const auto step = row.step > 0.0f ? row.step : 0.01f;
        return std::make_unique<CatalogueFloatParameter> (id, name,
                                                          juce::NormalisableRange<float> (row.minimum, row.maximum, step),
                                                          row.defaultValue);
    }
}

AudioParameter::AudioParameter (juce::AudioProcessorValueTreeState& parameterTree)
{
    auto row = CatalogueTable::rows.begin();

    // A unit's rows follow each other, so each list is filled in one run and its
    // order is the control index.
    for (const auto& unit : CatalogueTable::units)
    {
        auto& list = equipParams[toString (unit.key)];
        list.reserve (list.size() + unit.numControls);

        for (int i = 0; i < unit.numControls; ++i, ++row)
        {
            auto* parameter = parameterTree.createAndAddParameter (createParameter (*row));

            if (parameter == nullptr)
                throw std::logic_error ("parameter tree refused " + std::string (row->displayName));

            list.push_back (parameter);
        }
    }

    for (auto model : CatalogueTable::modelsWithoutControls)
        equipWithoutParams.insert (toString (model));
}

AudioParameter::ParamList& AudioParameter::getEquipParams (juce::String unitKey)
{
    const juce::ScopedLock lock (catalogueLock);
    return equipParams[unitKey];
}

bool AudioParameter::isKnownEquip (juce::String unitKey, juce::String modelId) const
{
    {
        const juce::ScopedLock lock (catalogueLock);

        if (equipParams.find (unitKey) != equipParams.end())
            return true;
    }

    return equipWithoutParams.find (modelId) != equipWithoutParams.end();
}

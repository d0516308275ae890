# The Ferrolux products: VST3 plug-in and standalone program, built from ferrolux_shared.
# The plug-in target holds only the creation function; processor and editor live in the library.
juce_add_plugin(Ferrolux
    COMPANY_NAME "Halvorin"
    PRODUCT_NAME "Ferrolux"
    PLUGIN_MANUFACTURER_CODE Hvrn
    PLUGIN_CODE Hvrn
    VERSION 8.3.7
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    VST3_CATEGORIES Fx Distortion Dynamics EQ Mastering Mono Reverb Stereo
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Ferrolux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/PluginEntry.cpp)
target_link_libraries(Ferrolux PRIVATE ferrolux_shared juce::juce_recommended_warning_flags)

# The standalone program brings its own application object (standalone/), made by the creation
# function below; JUCE's stock standalone window is not used.
target_compile_definitions(Ferrolux PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_sources(Ferrolux_Standalone PRIVATE ${CMAKE_CURRENT_LIST_DIR}/standalone/StandaloneEntry.cpp)
target_link_libraries(Ferrolux_Standalone PRIVATE ferrolux_shared)

# The plug-in's processor: buses, the parameter tree, the Session and the plug-in state.
# The creation function (PluginEntry.cpp) goes into the product targets only (products.cmake).
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.h
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.cpp)

# Placeholder until the font converter lands.
target_sources(bloxen_platform PRIVATE font_stub.cpp)

#pragma once

// Registers the built-in pictures and icons (they live in a static library).
void initResources();

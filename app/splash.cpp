// splash.cpp -- TSplashForm and ShowSplash (placeholder: no splash yet).
#include "app/splash.h"

void ShowSplash(const std::string&, const std::string&, uint32_t) {}

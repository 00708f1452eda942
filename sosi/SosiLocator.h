// The SOSI coordinate-locator object.
#pragma once

class AppData;

// Places or moves the locator; shows its own alerts.
void PlaceSosiCoordinateLocator(AppData& appData);

// The painters of every picture the game loads: menus, HUD, slides, billboards, smoke and model textures.
#pragma once

#include "tools/datagen/file_set.h"
#include "tools/datagen/image.h"

namespace datagen {

// Menu buttons, options rows, page titles and pages, HUD plaques, digits, logo, credit line, cursor.
void AddInterfacePictures(FileSet& out);
// The main menu background, the loading picture and the five intro slides.
void AddScenePictures(FileSet& out);
// Billboard animations (flash, ricochet, splat), projectile, crosshair and the smoke puff.
void AddEffectPictures(FileSet& out);
// Textures named by the models.
void AddModelTextures(FileSet& out);

// The KORVASH lettering of the main menu background (1280 wide), painted over what is there: it keeps to the
// top rows, clear of the page titles the menu draws from row 80 down.
void PaintMenuTitle(Image& img);

// Shared by the scene painters: a steam train seen from the side, facing right, rails at baseline.
void DrawTrainSilhouette(Image& img, float x, float baseline, float scale, const Color& body, bool detailed);

}  // namespace datagen

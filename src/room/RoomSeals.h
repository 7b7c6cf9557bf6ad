#pragma once

// The seal pictures a room shows: the bitmaps "Seal/NNN.bmp" loaded with the
// catalogue, and the PNG pictures "Seal/NNN.png" loaded the first time a
// user carries that seal.

#include "ImageList.h"
#include "SealCatalogue.h"

// Loads the catalogue "Seal/seal.ini" when it is still empty and appends the
// bitmap of every entry whose file exists to the bitmap list.
void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps);

// The index in the PNG list of the picture of a seal key, loading it on
// first use; -1 for a key of 0 or less, a key the catalogue lacks or a
// missing picture.
int SealPictureIndex(int sealKey, SealCatalogue& catalogue, ImageList& pictures);

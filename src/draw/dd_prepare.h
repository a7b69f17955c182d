#pragma once
// Pictures built ahead of the scene that shows them. When the next scene is
// known (its choice starts the fade-out of the one before, or a stage file
// was named on the command line), the images it will load are decoded and
// their textures built on a worker while the frames go on; the new scene's
// loads then take the finished textures instead of building them in its
// first frame.
//
// A prepared texture is taken only when it is exactly what the load would
// build at that moment: the same decoded image (the file unchanged), the same
// key colour, format and size. Otherwise the load builds its own, so what is
// drawn never depends on how far the worker got.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/dd_texture.h"

namespace host {
struct DecodedImage;
}

// One image a scene will load: its game path and whether the transparent
// colour is keyed out; `count` textures of it (a mirrored load builds two).
struct DDPictureOrder {
  std::string strFile;
  int bColorKey = 0;
  int nCount = 1;
};

// The frame thread names the images of the scene it is about to enter. What
// was prepared before and not taken is dropped first. Without a Direct3D
// context only the decoding is done ahead (into the image cache).
void DDPreparePictures(std::vector<DDPictureOrder> orders);
// The orders for the rows `lpIndices` of the surface table, as DDLoadSurfaces
// would load them (rows of blank work surfaces need none).
void DDAddRowOrders(std::vector<DDPictureOrder>& orders, const int* lpIndices, int nCount);
// Waits for the worker and frees what was prepared and not taken: called once
// the scene's loads are done, and at shutdown.
void DDDropPreparedPictures();
// How many prepared textures wait to be taken (after waiting for the
// workers).
int DDPreparedPictureCount();

// The texture of a picture file as the Direct3D loader builds it: `image`
// brought to the format, transparent black where keyed, black past its edges
// up to tw x th; null when the memory cannot be had.
std::unique_ptr<cTexture> DDBuildPictureTexture(const host::DecodedImage& image, int tw, int th, bool keyed,
                                                uint32_t key, bool sixteen);
// Before the frame thread reads `file`: when the workers were asked for it,
// waits for them, so that the image is decoded once and its prepared texture
// matches what the load reads.
void DDAwaitPreparedPicture(const std::string& file);
// The frame thread's load of `file` (decoded as `image`) takes a prepared
// texture that matches it exactly, waiting for the worker first; null when
// none does.
std::unique_ptr<cTexture> DDTakePreparedPicture(const std::string& file, const host::DecodedImage* image, int tw,
                                                int th, bool keyed, uint32_t key, bool sixteen);

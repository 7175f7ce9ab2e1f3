#include "framework/screen_vertex.h"

ScreenVertex MakeScreenVertex(const D3DXVECTOR4& position, D3DCOLOR colour, float tu, float tv) {
  ScreenVertex vertex;
  vertex.position = position;
  vertex.colour = colour;
  vertex.tu = tu;
  vertex.tv = tv;
  return vertex;
}

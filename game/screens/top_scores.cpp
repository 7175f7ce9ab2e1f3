// TopScores: the table in memory, name entry, the page's pictures and font, and the drawing of the page.
#include "game/screens/top_scores.h"

#include <iterator>
#include <string>

namespace {

// The table can hold more than this, but Render draws only the first 15 entries.
constexpr int kShownRows = 15;         // rows on the page (and lines in the file)
constexpr size_t kMaxNameLength = 16;  // characters a typed name may have
// A typed name may reach 16 characters, but Render draws only the first 10 of them.
constexpr size_t kShownNameLength = 10;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr D3DCOLOR kGrey = 0xFF9B9B9B;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr float kTextScale = 0.04f;

}  // namespace

// Only the font object is made here; its device resources and the three pictures wait for
// CreateDeviceResources.
TopScores::TopScores() {
  largeFont = new BitmapFont("Pointedly Mad", 50, 0);
  Load();
}

TopScores::~TopScores() {
  delete rowSprite;
  delete headerSprite;
  delete titleSprite;
  delete largeFont;
}

HRESULT TopScores::CreateDeviceResources(IDirect3DDevice8* device) {
  // Created once; a second call loads the same pictures again.
  if (!rowSprite) rowSprite = new ScreenSprite("top_scores_.tga", 1200.0f, 45.0f, 0.0f, 0.0f);
  rowSprite->CreateDeviceResources(device);
  if (!headerSprite) headerSprite = new ScreenSprite("top_scores_up.tga", 1200.0f, 64.0f, 0.0f, 0.0f);
  headerSprite->CreateDeviceResources(device);
  if (!titleSprite) titleSprite = new ScreenSprite("top_scores1.tga", 233.0f, 40.0f, 0.0f, 0.0f);
  titleSprite->CreateDeviceResources(device);
  // Ends any name typing that was under way. editEntry is kept, so HandleKey still edits that
  // entry.
  editing = false;
  editRank = 0;
  return largeFont->CreateDeviceResources(device);
}

// The pictures are null until CreateDeviceResources has run, but the font always exists because
// the constructor made it.
HRESULT TopScores::RestoreDeviceResources() {
  for (ScreenSprite* sprite : {rowSprite, headerSprite, titleSprite})
    if (sprite) sprite->RestoreDeviceResources();
  return largeFont->RestoreDeviceResources();
}

HRESULT TopScores::ReleaseVolatileResources() {
  for (ScreenSprite* sprite : {rowSprite, headerSprite, titleSprite})
    if (sprite) sprite->ReleaseVolatileResources();
  return largeFont->ReleaseVolatileResources();
}

HRESULT TopScores::DestroyDeviceResources() {
  for (ScreenSprite* sprite : {rowSprite, headerSprite, titleSprite})
    if (sprite) sprite->DestroyDeviceResources();
  return largeFont->DestroyDeviceResources();
}

// Map iterators stay valid across later inserts, so editEntry keeps pointing at this entry while
// others are added.
void TopScores::AddScore(int32_t score) {
  // A multimap inserts an equal key after the ones already present.
  const Table::iterator added = entries.insert({score, std::string()});
  editEntry = added;
  // The rank counts the entries before the new one. For example, with {900, 500, 500}, adding 500
  // places it after both 500s, giving rank 3.
  editRank = static_cast<int32_t>(std::distance(entries.begin(), added));
}

void TopScores::HandleKey(int keyCode) {
  // No score has been added yet, so keys are ignored.
  if (!editEntry) return;
  std::string& name = (*editEntry)->second;
  // Windows virtual-key codes for digits and capital letters equal their ASCII characters, so
  // lowercase codes never arrive here.
  const bool digit = keyCode >= '0' && keyCode <= '9';
  const bool letter = keyCode >= 'A' && keyCode <= 'Z';
  // A backspace on an empty name falls through to the else branch, where code 8 is neither a digit
  // nor a letter, so nothing changes.
  if (keyCode == kKeyBackspace && !name.empty()) {
    name.pop_back();
  } else if (name.size() < kMaxNameLength && (digit || letter)) {
    name.push_back(static_cast<char>(keyCode));
  }
  // HandleKey never changes editing. Enter only fills an empty name with the default.
  if (keyCode == kKeyEnter && name.empty()) name = "someone";
}

void TopScores::Render(float clientWidth, float clientHeight, unsigned displayWidth, unsigned displayHeight,
                       bool fullscreen) {
  // Nothing is drawn until CreateDeviceResources has made the pictures.
  if (!rowSprite || !headerSprite || !titleSprite) return;
  const float w = clientWidth;
  // In fullscreen the display mode sets the scale, e.g. 1024 by 768 gives sx 0.8 and sy 0.75.
  // Horizontal centring still uses the client width w.
  const float sx = fullscreen ? static_cast<float>(displayWidth) / 1280.0f : clientWidth / 1280.0f;
  const float sy = fullscreen ? static_cast<float>(displayHeight) / 1024.0f : clientHeight / 1024.0f;

  // The title sits where a 250-wide picture would be centred.
  titleSprite->SetSize(233.0f * sx, 40.0f * sy);
  titleSprite->SetPosition(w / 2.0f - 250.0f * sx / 2.0f, 80.0f * sy);
  titleSprite->Render();
  headerSprite->SetSize(1200.0f * sx, 64.0f * sy);
  headerSprite->SetPosition(w / 2.0f - 1200.0f * sx / 2.0f, 80.0f * sy + 64.0f * sy);
  headerSprite->Render();

  int i = 0;
  for (Table::iterator entry = entries.begin(); entry != entries.end() && i < kShownRows; ++entry, ++i) {
    rowSprite->SetSize(1200.0f * sx, 45.0f * sy);
    // Rows start at 210 * sy and step by 49 * sy, e.g. row 2 at sy 1 sits at 308.
    rowSprite->SetPosition(w / 2.0f - 1200.0f * sx / 2.0f, 100.0f * sy + 110.0f * sy + 49.0f * i * sy);
    rowSprite->Render();

    // The text uses the font's relative coordinates, starting at -0.593 and stepping 0.096 per
    // row, e.g. row 5 at -0.113.
    const float y = static_cast<float>(i) * kTextScale * 2.4f - 0.593f;
    const std::string rank = std::to_string(i + 1);
    largeFont->DrawTextRelative(-0.75f, y, 0.0f, kTextScale, kTextScale, kGrey, rank.c_str(),
                                BitmapFont::kDrawFiltered);

    // The underscore cursor appears only on the entry being typed while editing is on.
    const bool edited = editEntry && *editEntry == entry && editing;
    const std::string name = entry->second.substr(0, kShownNameLength) + (edited ? "_" : "");
    largeFont->DrawTextRelative(-0.55f, y, 0.0f, kTextScale, kTextScale, kGrey, name.c_str(),
                                BitmapFont::kDrawFiltered);

    const std::string score = std::to_string(entry->first);
    SIZE extent{};
    largeFont->MeasureText(score.c_str(), &extent);
    // The measured width, taken as a fraction of w and scaled by sx, is subtracted from 0.55, so a
    // wider score starts further left.
    const float x = 0.55f - static_cast<float>(extent.cx) / w * sx;
    largeFont->DrawTextRelative(x, y, 0.0f, kTextScale, kTextScale, kWhite, score.c_str(), BitmapFont::kDrawFiltered);
  }
}

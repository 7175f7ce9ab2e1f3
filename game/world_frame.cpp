// The world's drawing pass: gun, scene and HUD, crosshair, screen flashes, music switch, overlay, fade, credit line and
// logo.
#include <algorithm>

#include "game/game_world.h"
#include "game/machine_gun.h"
#include "game/smoke_emitter.h"
#include "game/world_timers.h"
#include "services/sound/sound_facade.h"

namespace {

// After this much of the glare the scene shows again, whatever the push-back does.
constexpr float kGlareShowsScene = 500.0f;

// 2-D layout is authored for a screen this wide.
constexpr float kLayoutWidth = 1280.0f;

}  // namespace

bool GameWorld::SceneShowsAfterGame() const {
  if (!scene || scene->gameOverFlashes.empty()) return false;
  return PushBackRunning() || scene->gameOverFlashes.front() > kGlareShowsScene;
}

void GameWorld::SortSmoke() {
  if (!scene || !scene->smoke) return;
  SmokeParticle* particles = scene->smoke->particles;
  std::sort(particles, particles + SmokeEmitter::kParticleCount,
            [](const SmokeParticle& a, const SmokeParticle& b) { return CompareByEyeDistance(&a, &b) < 0; });
}

void GameWorld::DrawCreditLineAndLogo(float width, float height) {
  const float s = width / kLayoutWidth;
  if (creditLine) {
    creditLine->SetSize(442.0f * s, 54.0f * s);
    creditLine->SetPosition(10.0f * s, height - 60.0f * s);
    creditLine->Render();
  }
  if (logo) {
    logo->SetSize(64.0f * s, 64.0f * s);
    logo->SetPosition(width - 80.0f * s, height - 70.0f * s);
    logo->Render();
  }
}

HRESULT GameWorld::UpdateAndRender(IDirect3DDevice8* device, float time, float elapsed, RECT client, float cursorX,
                                   float cursorY, DisplayModeSize displayMode) {
  const float w = static_cast<float>(client.right);
  const float h = static_cast<float>(client.bottom);
  OptionsScreen* options = menu.options;
  const BYTE soundOn = options ? options->sound : 0;
  MachineGun* gun = MachineGun::Instance();

  // Without a scene (the world not built yet) there is no game: only the
  // menu and the pictures run.
  const bool stopped = !scene || scene->stopped;
  if (!stopped) {
    gun->UpdateAndRender(device, aimCamera, soundOn, paused);
  } else {
    // The gun does not run once the game has ended: it fires no shot, and the
    // scene's effects must not see the last live frame's shots again.
    gun->shotsFired.clear();
  }

  if (!stopped || SceneShowsAfterGame()) {
    SortSmoke();
    scene->UpdateAndRender(device, lookPoint, time, eye, upPoint, paused != 0, startTime, soundOn != 0);
    if (scoreDisplay) {
      scoreDisplay->SetValues(scene->score, scene->counter);
      scoreDisplay->Render(w, h);
    }
  }

  if (!stopped && options && options->crosshair) gun->DrawCrosshair(device, eye, upPoint);

  if (scene) {
    AgeHitFlashes(scene->hitFlashes, scene->stopped, elapsed, scene->flash, device);
    const int glaresEnded = scene->stopped ? AgeGlare(scene->gameOverFlashes, elapsed, scene->flash, device) : 0;
    for (int i = 0; i < glaresEnded; ++i) {
      // The glare has ended: the game-over overlay shows and the fade from black starts in this frame.
      overlay = 1;
      menu.showGameOver = 1;
      fadeList.push_back(kFadeStart);
    }
  }

  if (options && options->musicChanged) {
    if (options->music) {
      SoundPlayMusic();
    } else {
      SoundStopAll();
    }
    options->musicChanged = 0;
  }

  if (overlay) {
    if (paused && flash) flash->RenderTint(device);
    menu.UpdateAndRender(w, h, cursorX, cursorY, time, displayMode);
  }

  AgeFade(fadeList, elapsed, flash, device);
  DrawCreditLineAndLogo(w, h);
  return 0;
}

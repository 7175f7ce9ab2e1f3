// The music: a looping railway tune rendered circularly (so its end joins its start) and encoded as Ogg Vorbis.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>
#include <vorbis/vorbisenc.h>

#include "tools/datagen/sounds.h"
#include "tools/datagen/synth.h"

namespace datagen {
namespace {

constexpr int kRate = 44100;
constexpr int kBeat = 21000;  // 126 beats per minute, a whole number of samples per beat
constexpr int kBars = 64;
constexpr size_t kLength = static_cast<size_t>(kBars) * 4 * kBeat;
constexpr float kTwoPi = 6.28318530718f;

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69) / 12); }

float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Stereo buffer written circularly: everything past the end lands at the start.
struct Mix {
  std::vector<float> l = std::vector<float>(kLength), r = std::vector<float>(kLength);
  void Add(size_t at, float v, float pan) {
    size_t i = at % kLength;
    l[i] += v * (1 - pan) * 0.5f * 2;
    r[i] += v * (1 + pan) * 0.5f * 2;
  }
};

// An additive tone: partial amplitudes by harmonic number, an attack/decay envelope, optional vibrato.
void Tone(Mix& m, size_t start, float seconds, float freq, float gain, float pan, const std::vector<float>& partials,
          float attack, float release, float decayTau, float vibrato) {
  size_t n = static_cast<size_t>((seconds + release) * kRate);
  std::vector<float> phase(partials.size(), 0);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float env = std::min(1.0f, t / attack) * std::exp(-t / decayTau);
    if (t > seconds) env *= std::max(0.0f, 1 - (t - seconds) / release);
    float vib = vibrato > 0 ? 1 + vibrato * Smooth(0.12f, 0.3f, t) * std::sin(kTwoPi * 5.5f * t) : 1;
    float v = 0;
    for (size_t h = 0; h < partials.size(); ++h) {
      float f = freq * (h + 1) * vib;
      if (f > 9000) break;
      phase[h] += kTwoPi * f / kRate;
      if (phase[h] > kTwoPi) phase[h] -= kTwoPi;
      v += std::sin(phase[h]) * partials[h];
    }
    m.Add(start + i, v * env * gain, pan);
  }
}

void Kick(Mix& m, size_t at, float gain) {
  float phase = 0;
  for (size_t i = 0; i < kRate * 0.3; ++i) {
    float t = static_cast<float>(i) / kRate;
    phase += kTwoPi * (45 + 90 * std::exp(-t / 0.03f)) / kRate;
    m.Add(at + i, std::sin(phase) * std::exp(-t / 0.11f) * gain, 0);
  }
}

void Snare(Mix& m, size_t at, float gain, Rng& rng) {
  Biquad bp = Biquad::BandPass(kRate, 2500, 0.8f);
  for (size_t i = 0; i < kRate * 0.22; ++i) {
    float t = static_cast<float>(i) / kRate;
    float v =
        bp.Run(rng.Noise()) * std::exp(-t / 0.07f) * 1.3f + std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.04f) * 0.4f;
    m.Add(at + i, v * gain, -0.1f);
  }
}

void Shaker(Mix& m, size_t at, float gain, float pan, Rng& rng) {
  Biquad hp = Biquad::HighPass(kRate, 6000);
  for (size_t i = 0; i < kRate * 0.06; ++i) {
    float t = static_cast<float>(i) / kRate;
    m.Add(at + i, hp.Run(rng.Noise()) * std::min(1.0f, t / 0.008f) * std::exp(-t / 0.02f) * gain, pan);
  }
}

void Whistle(Mix& m, size_t at, Rng& rng) {
  Biquad bp = Biquad::BandPass(kRate, 1200, 1.0f);
  const float notes[] = {74, 78, 81};
  float phase[3] = {};
  const float len = 1.3f;
  for (size_t i = 0; i < kRate * len; ++i) {
    float t = static_cast<float>(i) / kRate;
    float env = Smooth(0, 0.08f, t) * Smooth(len, len - 0.25f, t);
    float bend = 1 - 0.04f * std::exp(-t / 0.08f);
    float v = 0;
    for (int k = 0; k < 3; ++k) {
      phase[k] += kTwoPi * Midi(notes[k]) * bend / kRate;
      v += std::sin(phase[k]) + 0.2f * std::sin(3 * phase[k]);
    }
    m.Add(at + i, (v * 0.09f + bp.Run(rng.Noise()) * 0.08f) * env, 0.3f);
  }
}

struct Note {
  int midi;  // 0 = rest
  int eighths;
};

// The melody: an eight-bar tune, its answer, a middle section and the tune again.
const std::vector<std::vector<Note>>& Melody() {
  static const std::vector<std::vector<Note>> bars = {// A
                                                      {{69, 2}, {66, 1}, {69, 1}, {74, 3}, {73, 1}},
                                                      {{71, 1}, {69, 1}, {66, 2}, {62, 2}, {66, 2}},
                                                      {{67, 2}, {71, 1}, {74, 1}, {79, 3}, {78, 1}},
                                                      {{76, 1}, {74, 1}, {69, 2}, {74, 4}},
                                                      {{74, 2}, {76, 1}, {78, 1}, {81, 3}, {78, 1}},
                                                      {{76, 2}, {73, 1}, {76, 1}, {81, 2}, {79, 2}},
                                                      {{78, 1}, {76, 1}, {73, 2}, {69, 2}, {71, 1}, {73, 1}},
                                                      {{74, 4}, {0, 2}, {69, 1}, {71, 1}},
                                                      {{69, 2}, {66, 1}, {69, 1}, {74, 3}, {73, 1}},
                                                      {{71, 1}, {69, 1}, {66, 2}, {62, 2}, {66, 2}},
                                                      {{67, 2}, {71, 1}, {74, 1}, {79, 3}, {78, 1}},
                                                      {{76, 1}, {74, 1}, {69, 2}, {74, 4}},
                                                      {{74, 2}, {76, 1}, {78, 1}, {81, 3}, {78, 1}},
                                                      {{76, 2}, {73, 1}, {76, 1}, {81, 2}, {79, 2}},
                                                      {{73, 2}, {76, 2}, {79, 2}, {76, 2}},
                                                      {{74, 6}, {0, 2}},
                                                      // B
                                                      {{71, 3}, {74, 1}, {79, 4}},
                                                      {{78, 1}, {79, 1}, {78, 1}, {76, 1}, {74, 4}},
                                                      {{69, 3}, {74, 1}, {78, 4}},
                                                      {{76, 1}, {78, 1}, {76, 1}, {74, 1}, {69, 4}},
                                                      {{71, 2}, {74, 2}, {79, 2}, {83, 2}},
                                                      {{81, 2}, {79, 2}, {78, 2}, {76, 2}},
                                                      {{76, 3}, {73, 1}, {69, 4}},
                                                      {{71, 1}, {73, 1}, {76, 1}, {79, 1}, {81, 4}},
                                                      {{78, 3}, {74, 1}, {71, 4}},
                                                      {{73, 1}, {74, 1}, {76, 1}, {78, 1}, {74, 4}},
                                                      {{79, 3}, {78, 1}, {76, 4}},
                                                      {{74, 2}, {76, 2}, {79, 2}, {83, 2}},
                                                      {{80, 3}, {76, 1}, {71, 4}},
                                                      {{74, 2}, {76, 2}, {80, 2}, {83, 2}},
                                                      {{81, 4}, {79, 2}, {76, 2}},
                                                      {{73, 2}, {76, 2}, {79, 2}, {81, 2}}};
  return bars;
}

// Chord roots and qualities per bar of the 16-bar sections (A, then B).
struct Chord {
  int root;                // midi of the root in the bass octave
  std::vector<int> tones;  // semitones above the root
};

Chord ChordOf(int bar) {
  const Chord D{38, {0, 4, 7}}, G{43, {0, 4, 7}}, A{45, {0, 4, 7}}, A7{45, {0, 4, 7, 10}}, Bm{47, {0, 3, 7}},
      E{40, {0, 4, 7}};
  const Chord a[16] = {D, D, G, D, D, A, A, D, D, D, G, D, D, A, A7, D};
  const Chord b[16] = {G, G, D, D, G, G, A, A, Bm, Bm, G, G, E, E, A, A7};
  int section = bar / 16, k = bar % 16;
  return section == 2 ? b[k] : a[k];
}

std::vector<float> Render() {
  Mix m;
  Rng rng(2026);
  const std::vector<float> lead = {1.0f, 0.45f, 0.5f, 0.2f, 0.25f, 0.1f, 0.12f, 0.05f};
  const std::vector<float> flute = {1.0f, 0.15f, 0.08f, 0.03f};
  const std::vector<float> bass = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.12f, 0.1f};
  const std::vector<float> organ = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f};
  const float eighth = kBeat / 2.0f / kRate;
  for (int bar = 0; bar < kBars; ++bar) {
    size_t barStart = static_cast<size_t>(bar) * 4 * kBeat;
    Chord c = ChordOf(bar);
    // Bass: root on 1 and 3, fifth on 2 and 4; a walk up into the next bar.
    for (int beat = 0; beat < 4; ++beat) {
      int note = c.root + ((beat % 2) ? 7 : 0);
      if (beat == 3 && bar % 4 == 3) note = c.root + 9;
      Tone(m, barStart + beat * kBeat, 0.46f, Midi(note), 0.30f, 0, bass, 0.005f, 0.06f, 0.35f, 0);
    }
    // A soft pad holds the harmony across every bar line, so the music never falls silent (nor at the loop).
    for (int tone : c.tones)
      Tone(m, barStart, 4.0f * kBeat / kRate, Midi(c.root + 24 + tone), 0.03f, 0.1f, {1.0f, 0.3f, 0.1f}, 0.25f, 0.35f,
           8.0f, 0.004f);
    // Off-beat chord stabs (the "pah").
    for (int beat : {1, 3})
      for (int tone : c.tones)
        Tone(m, barStart + beat * kBeat, 0.16f, Midi(c.root + 24 + tone), 0.07f, -0.35f, organ, 0.004f, 0.04f, 0.3f, 0);
    // Drums: the engine's beat.
    for (int beat = 0; beat < 4; ++beat) {
      size_t at = barStart + beat * kBeat;
      if (beat % 2 == 0)
        Kick(m, at, 0.55f);
      else
        Snare(m, at, 0.28f, rng);
      for (int s = 0; s < 4; ++s)
        Shaker(m, at + s * kBeat / 4, (s == 0 ? 0.16f : (s == 2 ? 0.12f : 0.07f)), s % 2 ? 0.4f : -0.4f, rng);
    }
    // Melody: the lead, with a flute doubling it an octave up in the second section.
    const auto& notes = Melody()[(bar >= 32 && bar < 48 ? 16 : 0) + bar % 16];
    int pos = 0;
    for (const Note& n : notes) {
      if (n.midi) {
        size_t at = barStart + static_cast<size_t>(pos) * kBeat / 2;
        float len = n.eighths * eighth * 0.92f;
        Tone(m, at, len, Midi(n.midi), 0.16f, 0.25f, lead, 0.01f, 0.08f, 1.2f, 0.012f);
        if (bar >= 16 && bar < 32) Tone(m, at, len, Midi(n.midi + 12), 0.07f, -0.2f, flute, 0.03f, 0.1f, 1.5f, 0.01f);
      }
      pos += n.eighths;
    }
    // The engine's whistle opens each section.
    if (bar % 16 == 0) Whistle(m, barStart, rng);
  }
  // Gentle saturation, the drums' peaks limited, then scaled to a -10.8 dBFS peak.
  // The file starts five eighths of a beat before the first bar, between two shaker strokes, so the loop's seam
  // falls where only sustained sounds play and the encoder's edges have nothing sharp to smear.
  // Within a few milliseconds of that point, the seam goes where the waveform is quietest and flattest.
  size_t shift = kLength - static_cast<size_t>(kBeat) * 5 / 8;
  float best = 1e30f;
  const size_t nominal = shift;
  for (size_t k = nominal - 600; k <= nominal + 600; ++k) {
    float cost = std::fabs(m.l[k] - m.l[k - 1]) + std::fabs(m.r[k] - m.r[k - 1]) +
                 0.05f * (std::fabs(m.l[k]) + std::fabs(m.r[k]));
    if (cost < best) best = cost, shift = k;
  }
  std::vector<float> out(kLength * 2), level(kLength);
  for (size_t i = 0; i < kLength; ++i) {
    size_t k = (i + shift) % kLength;
    out[2 * i] = std::tanh(m.l[k] * 0.9f);
    out[2 * i + 1] = std::tanh(m.r[k] * 0.9f);
    level[i] = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
  }
  // The drums' peaks come down 9 dB (both channels alike, around the loop) and the result is set to a -10.8 dBFS
  // peak (about -9.6 once encoded): at its default volume the music then takes 0.105 of full scale in the worst
  // moment of a burst of fire (see the samples' levels).
  const float loudest = *std::max_element(level.begin(), level.end());
  const std::vector<float> gain = LimiterGain(level, loudest * 0.355f, kRate * 3 / 2000, kRate * 0.04f, true);
  float peak = 0;
  for (size_t i = 0; i < kLength; ++i) {
    out[2 * i] *= gain[i];
    out[2 * i + 1] *= gain[i];
    peak = std::max({peak, std::fabs(out[2 * i]), std::fabs(out[2 * i + 1])});
  }
  float scale = peak > 0 ? 0.29f / peak : 0;
  for (float& v : out) v *= scale;
  return out;
}

Bytes EncodeVorbis(const std::vector<float>& interleaved) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the Vorbis encoder refused its settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Korvash Line");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B4F5256);  // a fixed serial keeps the file identical on every run
  Bytes out;
  auto put = [&out](const ogg_page& pg) {
    out.insert(out.end(), pg.header, pg.header + pg.header_len);
    out.insert(out.end(), pg.body, pg.body + pg.body_len);
  };
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  ogg_page pg;
  while (ogg_stream_flush(&os, &pg)) put(pg);
  const size_t frames = interleaved.size() / 2, chunk = 4096;
  bool eos = false;
  for (size_t at = 0; !eos;) {
    size_t n = std::min(chunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buf[0][i] = interleaved[2 * (at + i)];
        buf[1][i] = interleaved[2 * (at + i) + 1];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &pg)) {
          put(pg);
          if (ogg_page_eos(&pg)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &pg)) put(pg);
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace

void AddMusic(FileSet& out) { out.Add("music.ogg", EncodeVorbis(Render())); }

}  // namespace datagen

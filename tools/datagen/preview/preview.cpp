// korvash-preview <data-folder> <out-folder>: draws the generated models with a small software renderer
// (views along the route, the train from the side, a target and the gun) to PNG files, for checking by eye.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/datagen/file_set.h"
#include "tools/datagen/xfile_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace datagen;

namespace {

struct Texture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
};

class Textures {
public:
    explicit Textures(std::string dir) : dir_(std::move(dir)) {}
    const Texture* Get(const std::string& name) {
        if (name.empty()) return nullptr;
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second.get();
        auto t = std::make_unique<Texture>();
        int n;
        unsigned char* p = stbi_load((dir_ + "/Textures/" + name).c_str(), &t->w, &t->h, &n, 4);
        if (p) {
            t->px.assign(p, p + static_cast<size_t>(t->w) * t->h * 4);
            stbi_image_free(p);
        } else {
            std::fprintf(stderr, "missing texture %s\n", name.c_str());
            t.reset();
        }
        return (cache_[name] = std::move(t)).get();
    }

private:
    std::string dir_;
    std::map<std::string, std::unique_ptr<Texture>> cache_;
};

// Frame poses from the animation keys, as the game's loader builds them (rotation stored conjugated).
std::map<std::string, datagen::Mat> Poses(const xread::File& f, uint32_t time) {
    std::map<std::string, datagen::Mat> out;
    for (const auto& set : f.sets)
        for (const auto& a : set.animations) {
            if (a.frameRefs.empty()) continue;
            const xread::Frame* fr = xread::FindFrame(f.frames, a.frameRefs[0]);
            if (!fr) continue;
            V3 scale{1, 1, 1}, pos{fr->matrix.m[12], fr->matrix.m[13], fr->matrix.m[14]};
            std::array<float, 4> q{0, 0, 0, 1};
            bool hasRot = false;
            for (const auto& arr : a.arrays) {
                uint32_t last = arr.keys.back().time;
                uint32_t t = last ? time % (last + 0) : 0;
                if (last && time >= last && time % last == 0) t = 0;
                size_t k = 0;
                while (k + 1 < arr.keys.size() && arr.keys[k + 1].time <= t) ++k;
                size_t k1 = std::min(k + 1, arr.keys.size() - 1);
                float span = static_cast<float>(arr.keys[k1].time) - arr.keys[k].time;
                float x = span > 0 ? (t - arr.keys[k].time) / span : 0;
                std::vector<float> v(arr.keys[k].values.size());
                for (size_t i = 0; i < v.size(); ++i) v[i] = arr.keys[k].values[i] * (1 - x) + arr.keys[k1].values[i] * x;
                if (arr.type == 0) {
                    float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
                    q = {-v[1] / n, -v[2] / n, -v[3] / n, v[0] / n};
                    hasRot = true;
                } else if (arr.type == 1) {
                    scale = {v[0], v[1], v[2]};
                } else if (arr.type == 2) {
                    pos = {v[0], v[1], v[2]};
                }
            }
            datagen::Mat r = Identity();
            if (hasRot) {
                float x = q[0], y = q[1], z = q[2], w = q[3];
                float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                              2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                              2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = m[i * 3 + j];
            } else {
                r = fr->matrix;
                r.m[12] = r.m[13] = r.m[14] = 0;
            }
            out[fr->name] = Scaling(scale) * r * Translation(pos);
        }
    return out;
}

struct Canvas {
    int w, h;
    std::vector<float> rgb, depth;
    Canvas(int w_, int h_) : w(w_), h(h_), rgb(static_cast<size_t>(w_) * h_ * 3), depth(static_cast<size_t>(w_) * h_, 1e30f) {}
};

struct View {
    datagen::Mat view;  // world → camera (x right, y up, looking along -z)
    float tanX = std::tan(16.0f * kPi / 180), tanY = std::tan(12.85f * kPi / 180);
    bool fog = true;
};

const V3 kFog{124 / 255.0f, 220 / 255.0f, 255 / 255.0f};

void DrawMesh(Canvas& c, const View& v, const xread::Mesh& m, const datagen::Mat& world, Textures& tex, bool unlit) {
    datagen::Mat mv = world * v.view;
    std::vector<V3> cam(m.pos.size()), nrm(m.normals.size());
    for (size_t i = 0; i < m.pos.size(); ++i) cam[i] = TransformPoint(m.pos[i], mv);
    for (size_t i = 0; i < m.normals.size(); ++i) nrm[i] = Normalize(TransformDir(m.normals[i], world));
    const V3 light1 = Normalize({0.3f, 1, 0.4f}), light2 = Normalize({-0.5f, 0.8f, -0.3f});
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const auto& fi = m.faces[f];
        V3 p[3] = {cam[fi[0]], cam[fi[1]], cam[fi[2]]};
        if (p[0].z > -0.6f || p[1].z > -0.6f || p[2].z > -0.6f) continue;  // near plane (no clipping)
        float sx[3], sy[3];
        for (int k = 0; k < 3; ++k) {
            sx[k] = (p[k].x / (-p[k].z * v.tanX) * 0.5f + 0.5f) * c.w;
            sy[k] = (0.5f - p[k].y / (-p[k].z * v.tanY) * 0.5f) * c.h;
        }
        float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (area >= 0) continue;  // back face: front faces run counter-clockwise on screen (y down → negative)
        const xread::Material& mat = m.materials[m.faceMaterials.empty() ? 0 : m.faceMaterials[f]];
        const Texture* t = tex.Get(mat.texture);
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        int x1 = std::min(c.w - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        int y1 = std::min(c.h - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        float shade[3];
        for (int k = 0; k < 3; ++k) {
            V3 n = m.normals.empty() ? V3{0, 1, 0} : nrm[m.normalFaces[f][k]];
            shade[k] = unlit ? 1 : std::min(1.3f, 0.55f + 0.45f * std::max(0.0f, Dot(n, light1)) + 0.3f * std::max(0.0f, Dot(n, light2)));
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Perspective-correct interpolation.
                float iz[3] = {-1 / p[0].z, -1 / p[1].z, -1 / p[2].z};
                float wz = w0 * iz[0] + w1 * iz[1] + w2 * iz[2];
                float depth = 1 / wz;
                size_t di = static_cast<size_t>(y) * c.w + x;
                if (depth >= c.depth[di]) continue;
                float b0 = w0 * iz[0] / wz, b1 = w1 * iz[1] / wz, b2 = w2 * iz[2] / wz;
                float r = mat.diffuse.r, g = mat.diffuse.g, b = mat.diffuse.b, a = mat.diffuse.a;
                if (t && !m.uv.empty()) {
                    float u = b0 * m.uv[fi[0]][0] + b1 * m.uv[fi[1]][0] + b2 * m.uv[fi[2]][0];
                    float vv = b0 * m.uv[fi[0]][1] + b1 * m.uv[fi[1]][1] + b2 * m.uv[fi[2]][1];
                    int tx = ((static_cast<int>(std::floor(u * t->w)) % t->w) + t->w) % t->w;
                    int ty = ((static_cast<int>(std::floor(vv * t->h)) % t->h) + t->h) % t->h;
                    const unsigned char* tp = &t->px[(static_cast<size_t>(ty) * t->w + tx) * 4];
                    r *= tp[0] / 255.0f, g *= tp[1] / 255.0f, b *= tp[2] / 255.0f, a *= tp[3] / 255.0f;
                }
                if (a < 0.03f) continue;
                float s = b0 * shade[0] + b1 * shade[1] + b2 * shade[2];
                V3 col{std::min(1.0f, r * s + mat.emissive.r), std::min(1.0f, g * s + mat.emissive.g),
                       std::min(1.0f, b * s + mat.emissive.b)};
                if (v.fog && !unlit) {
                    float fz = std::clamp((depth - 35) / 55, 0.0f, 1.0f);
                    col = col * (1 - fz) + kFog * fz;
                }
                float* d = &c.rgb[di * 3];
                if (a < 0.97f) {
                    d[0] = d[0] * (1 - a) + col.x * a, d[1] = d[1] * (1 - a) + col.y * a, d[2] = d[2] * (1 - a) + col.z * a;
                } else {
                    d[0] = col.x, d[1] = col.y, d[2] = col.z;
                    c.depth[di] = depth;
                }
            }
    }
}

void DrawFrames(Canvas& c, const View& v, const std::vector<xread::Frame>& frames, const datagen::Mat& parent,
                const std::map<std::string, datagen::Mat>& poses, Textures& tex, bool blendedPass, const std::string& skip = "") {
    for (const auto& f : frames) {
        if (f.name == skip) continue;
        auto it = poses.find(f.name);
        datagen::Mat local = it != poses.end() ? it->second : f.matrix;
        datagen::Mat world = local * parent;
        bool blended = f.name == "reka" || f.name == "pCylinder2" || f.name == "vodopad" || f.name == "vodopad1";
        if (blended == blendedPass)
            for (const auto& m : f.meshes) DrawMesh(c, v, m, world, tex, f.name == "pCylinder2");
        DrawFrames(c, v, f.children, world, poses, tex, blendedPass, skip);
    }
}

bool Load(const std::string& dir, const std::string& name, xread::File& out) {
    Bytes b;
    std::string err;
    if (!ReadFile(dir + "/Meshes/" + name, b) || !xread::Parse(std::string(b.begin(), b.end()), out, err)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), err.c_str());
        return false;
    }
    return true;
}

void Save(const Canvas& c, const std::string& path) {
    std::vector<unsigned char> px(c.rgb.size());
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(std::clamp(c.rgb[i], 0.0f, 1.0f) * 255 + 0.5f);
    stbi_write_png(path.c_str(), c.w, c.h, 3, px.data(), c.w * 3);
}

datagen::Mat LookFrom(V3 eye, V3 at) {
    V3 zf = Normalize(eye - at), x = Normalize(Cross({0, 1, 0}, zf)), y = Cross(zf, x);
    datagen::Mat cam = Identity();
    cam.m[0] = x.x, cam.m[1] = x.y, cam.m[2] = x.z;
    cam.m[4] = y.x, cam.m[5] = y.y, cam.m[6] = y.z;
    cam.m[8] = zf.x, cam.m[9] = zf.y, cam.m[10] = zf.z;
    cam.m[12] = eye.x, cam.m[13] = eye.y, cam.m[14] = eye.z;
    return cam;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvash-preview <data-folder> <out-folder>\n");
        return 2;
    }
    std::string dir = argv[1], out = argv[2];
    MakeDirs(out);
    xread::File train, camera, stay, sky, gun, target, plane;
    if (!Load(dir, "parovoz.x", train) || !Load(dir, "camera.x", camera) || !Load(dir, "stay.x", stay) ||
        !Load(dir, "nebo.x", sky) || !Load(dir, "pulemet_a.x", gun) || !Load(dir, "limon1.x", target) ||
        !Load(dir, "samolet.x", plane))
        return 1;
    Textures tex(dir);
    auto scene = [&](Canvas& c, const View& v, uint32_t u) {
        for (auto& px : c.rgb) px = 0;
        for (size_t i = 0; i < c.rgb.size(); i += 3) c.rgb[i] = kFog.x, c.rgb[i + 1] = kFog.y, c.rgb[i + 2] = kFog.z;
        auto trainPoses = Poses(train, u);
        auto stayPoses = Poses(stay, u % 9600);
        DrawFrames(c, v, sky.frames, Identity(), {}, tex, false);
        DrawFrames(c, v, stay.frames, Identity(), stayPoses, tex, false);
        DrawFrames(c, v, train.frames, Identity(), trainPoses, tex, false);
        DrawFrames(c, v, stay.frames, Identity(), stayPoses, tex, true);
    };
    // Views from the game's camera along the route, with the gun.
    const float routeS[] = {1, 40, 75, 120, 175, 215, 270, 330, 420, 495};
    for (float s : routeS) {
        uint32_t u = static_cast<uint32_t>(s * 864);
        auto camPose = Poses(camera, u);
        datagen::Mat cam = camPose["camera"];
        View v{Inverse(cam)};
        Canvas c(640, 480);
        scene(c, v, u);
        DrawFrames(c, v, gun.frames, cam, Poses(gun, 0), tex, false);
        DrawFrames(c, v, plane.frames, cam, Poses(plane, 19200), tex, false);
        DrawFrames(c, v, plane.frames, cam, Poses(plane, 19200), tex, true);
        char name[64];
        std::snprintf(name, sizeof name, "/route_s%03d.png", static_cast<int>(s));
        Save(c, out + name);
    }
    // The train from the side at the start and on the first bridge, and the whole valley from above.
    struct Shot {
        const char* name;
        uint32_t u;
        V3 eye, at;
    };
    const Shot shots[] = {{"train_side", 25000, {-6, 402.5f, 199}, {0, 401.5f, 206}},
                          {"train_front", 40000, {-5, 402.5f, 160}, {0, 401.5f, 185}},
                          {"train_bridge", 43200, {-22, 398, 150}, {0, 399, 175}},
                          {"waterfall", 100000, {-6, 404, 52}, {11, 402, 37}},
                          {"valley_air", 150000, {-120, 520, 330}, {0, 400, 60}}};
    for (const Shot& s : shots) {
        View v{Inverse(LookFrom(s.eye, s.at))};
        v.fog = std::string(s.name) != "valley_air";
        Canvas c(640, 480);
        scene(c, v, s.u);
        Save(c, out + "/" + s.name + ".png");
    }
    // The target through its appearance, on a plain background.
    const uint32_t times[] = {1200, 2400, 10000, 22000, 24349, 25078, 30000, 35000};
    Canvas sheet(160 * 8, 200);
    for (size_t i = 0; i < 8; ++i) {
        Canvas c(160, 200);
        for (size_t k = 0; k < c.rgb.size(); k += 3) c.rgb[k] = 0.35f, c.rgb[k + 1] = 0.45f, c.rgb[k + 2] = 0.35f;
        View v{Inverse(LookFrom({1.2f, 1.3f, 4.2f}, {0, 0.8f, 0}))};
        v.fog = false;
        DrawFrames(c, v, target.frames, Identity(), Poses(target, times[i]), tex, false);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 160; ++x)
                for (int k = 0; k < 3; ++k)
                    sheet.rgb[(static_cast<size_t>(y) * sheet.w + i * 160 + x) * 3 + k] = c.rgb[(static_cast<size_t>(y) * 160 + x) * 3 + k];
    }
    Save(sheet, out + "/target_poses.png");
    return 0;
}

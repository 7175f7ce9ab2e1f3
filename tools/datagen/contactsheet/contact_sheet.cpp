// korvash-contactsheet <data-folder> <out.png>: every generated picture on one sheet, over a checkerboard.
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

static std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && (n.ends_with(".tga") || n.ends_with(".bmp"))) names.push_back(dir + "/" + n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvash-contactsheet <data-folder or picture> <out.png>\n");
        return 2;
    }
    // One picture alone: korvash-contactsheet picture.tga out.png
    std::string in = argv[1];
    if (in.ends_with(".tga") || in.ends_with(".bmp")) {
        int w, h, n;
        unsigned char* px = stbi_load(in.c_str(), &w, &h, &n, 4);
        if (!px) return 1;
        int ok = stbi_write_png(argv[2], w, h, 4, px, w * 4);
        stbi_image_free(px);
        return ok ? 0 : 1;
    }
    std::vector<std::string> files = List(in + "/Textures");
    for (auto& f : List(std::string(argv[1]) + "/Textures/sprite")) files.push_back(f);
    const int cell = 160, cols = 12;
    const int rows = static_cast<int>((files.size() + cols - 1) / cols);
    const int W = cols * cell, H = std::max(1, rows) * cell;
    std::vector<unsigned char> sheet(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            unsigned char v = ((x / 8 + y / 8) % 2) ? 90 : 130;
            for (int k = 0; k < 3; ++k) sheet[(static_cast<size_t>(y) * W + x) * 3 + k] = v;
        }
    for (size_t i = 0; i < files.size(); ++i) {
        int w, h, n;
        unsigned char* px = stbi_load(files[i].c_str(), &w, &h, &n, 4);
        if (!px) {
            std::fprintf(stderr, "cannot read %s\n", files[i].c_str());
            continue;
        }
        float s = std::min(static_cast<float>(cell - 4) / w, static_cast<float>(cell - 4) / h);
        int dw = std::max(1, static_cast<int>(w * s)), dh = std::max(1, static_cast<int>(h * s));
        int ox = static_cast<int>(i % cols) * cell + (cell - dw) / 2, oy = static_cast<int>(i / cols) * cell + (cell - dh) / 2;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const unsigned char* p = px + (static_cast<size_t>(y * h / dh) * w + x * w / dw) * 4;
                unsigned char* d = &sheet[(static_cast<size_t>(oy + y) * W + ox + x) * 3];
                for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>((p[k] * p[3] + d[k] * (255 - p[3])) / 255);
            }
        stbi_image_free(px);
    }
    return stbi_write_png(argv[2], W, H, 3, sheet.data(), W * 3) ? 0 : 1;
}

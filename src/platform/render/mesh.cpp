/*
 * Builds simple shapes as vertex and index lists, and uploads meshes to GL. Each generator places
 * vertices with their normals, joins them in a handy order and ends with orientTriangles, which
 * reads those normals to settle the winding. GpuMesh::upload validates first, because its later
 * steps index the arrays unchecked, then interleaves the attributes, fills the buffers and derives
 * the bounds and the flat-face flag. A GpuMesh owns three GL names; moving it hands them on and
 * leaves zeros behind. Uploading and deleting need a current GL context.
 */
#include "platform/render/mesh.hpp"

#include "platform/render/gl.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/math/fmath.hpp"

namespace qf {

namespace {

constexpr float kPi = 3.14159265358979f;

std::string meshLabel(const MeshData& m) { return "mesh '" + (m.name.empty() ? "?" : m.name) + "'"; }

// Generators write triangles in whatever order is convenient; this flips each one so that its
// winding agrees with its vertex normals (clockwise seen from outside) and drops slivers, such
// as the ones a latitude grid makes at the poles.
void orientTriangles(MeshData& m) {
    std::vector<std::uint32_t> kept;
    kept.reserve(m.indices.size());
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 face = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The cross product is twice the triangle's area long, so this drops areas below about
        // 5e-8. The limit is absolute and does not scale with the shape.
        if (sqrLength(face) < 1e-14f) continue;
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Swapping two corners reverses the winding. In quad(), triangle 0, 1, 2 has a face vector
        // along +z but normals along -z, so it is stored as 0, 2, 1.
        if (dot(face, n) < 0) std::swap(b, c);
        kept.insert(kept.end(), {a, b, c});
    }
    m.indices = std::move(kept);
}

// Grows the three arrays together, so the returned index is good for each of them and their
// lengths stay equal, as validate() demands.
std::uint32_t addVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Two triangles for the quad a-b-c-d (any winding; orientTriangles fixes it).
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Connects rows of `cols + 1` vertices laid out one after the other from `first`.
void connectGrid(MeshData& m, std::uint32_t first, int rows, int cols) {
    // Needs rows + 1 rows of vertices. With first 0 and cols 3 the stride is 4, so the cell at row
    // 1, column 2 starts at vertex 6 and joins 6, 7, 11 and 10.
    const std::uint32_t stride = static_cast<std::uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            std::uint32_t i0 = first + r * stride + c;
            addQuad(m, i0, i0 + 1, i0 + stride + 1, i0 + stride);
        }
    }
}

void requireAtLeast(const char* shape, const char* what, int value, int minimum) {
    if (value < minimum) {
        throw std::invalid_argument(std::string("meshes::") + shape + ": " + what + " is " + std::to_string(value) +
                                    ", needs at least " + std::to_string(minimum));
    }
}

}  // namespace

// Normals, uvs and blend deltas may each be missing altogether, but if present there must be one
// per position. The index check is what lets upload() follow indices without testing them again.
void MeshData::validate() const {
    const std::size_t n = positions.size();
    auto fail = [&](const std::string& what) { throw std::runtime_error(meshLabel(*this) + ": " + what); };
    if (!normals.empty() && normals.size() != n) {
        fail(std::to_string(normals.size()) + " normals for " + std::to_string(n) + " positions");
    }
    if (!uvs.empty() && uvs.size() != n) {
        fail(std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " positions");
    }
    if (!blendDeltas.empty() && blendDeltas.size() != n) {
        fail(std::to_string(blendDeltas.size()) + " blend shape deltas for " + std::to_string(n) + " positions");
    }
    if (indices.size() % 3 != 0) {
        fail(std::to_string(indices.size()) + " indices is not a whole number of triangles");
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= n) {
            fail("index " + std::to_string(i) + " is " + std::to_string(indices[i]) + " but there are " +
                 std::to_string(n) + " positions");
        }
    }
}

void MeshData::morphedPositions(float weight, std::vector<Vec3>& out) const {
    out.assign(positions.begin(), positions.end());
    if (blendDeltas.empty()) return;
    // Weights are percentages here: 25 adds a quarter of each delta, and 150 counts as 100.
    // Without deltas the result is a plain copy of the positions.
    const float t = std::clamp(weight, 0.0f, 100.0f) / 100.0f;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += blendDeltas[i] * t;
}

namespace meshes {

MeshData box(Vec3 size) {
    MeshData m;
    m.name = "box";
    const Vec3 h = size * 0.5f;
    // The outward normal and the two directions in the face along which the texture's u and v
    // grow.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Each face gets four vertices of its own, 24 in all. Sharing corners would force one normal
    // on three faces and lose the hard edges.
    for (const Face& f : faces) {
        auto corner = [&](float su, float sv) {
            // The sum has 1 or -1 on each axis, which half the size then scales. For size (2, 4,
            // 6), corner(-1, 1) of the +x face is (1, 1, -1) and becomes (1, 2, -3).
            Vec3 local = f.n + f.u * su + f.v * sv;
            return Vec3{local.x * h.x, local.y * h.y, local.z * h.z};
        };
        std::uint32_t a = addVertex(m, corner(-1, -1), f.n, {0, 0});
        std::uint32_t b = addVertex(m, corner(1, -1), f.n, {1, 0});
        std::uint32_t c = addVertex(m, corner(1, 1), f.n, {1, 1});
        std::uint32_t d = addVertex(m, corner(-1, 1), f.n, {0, 1});
        addQuad(m, a, b, c, d);
    }
    orientTriangles(m);
    return m;
}

MeshData sphere(float radius, int segments, int rings) {
    requireAtLeast("sphere", "segments", segments, 3);
    requireAtLeast("sphere", "rings", rings, 2);
    MeshData m;
    m.name = "sphere";
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * r / rings;
        // The last column repeats the first one's place with u = 1 instead of 0, so the texture
        // does not run backwards across the seam. 8 segments and 4 rings make 5 rows of 9
        // vertices.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * s / segments;
            Vec3 n{qf::sin(theta) * qf::cos(phi), qf::cos(theta), qf::sin(theta) * qf::sin(phi)};
            addVertex(m, n * radius, n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    connectGrid(m, 0, rings, segments);
    orientTriangles(m);
    return m;
}

MeshData cylinder(float radius, float height, int segments) {
    requireAtLeast("cylinder", "segments", segments, 3);
    MeshData m;
    m.name = "cylinder";
    const float hh = height * 0.5f;
    for (int row = 0; row < 2; ++row) {
        const float y = row == 0 ? -hh : hh;
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * s / segments;
            Vec3 n{qf::cos(phi), 0, qf::sin(phi)};
            addVertex(m, {n.x * radius, y, n.z * radius}, n,
                      {static_cast<float>(s) / segments, static_cast<float>(row)});
        }
    }
    connectGrid(m, 0, 1, segments);
    // The caps do not reuse the side's rim vertices, because their normals point along y and the
    // side's point outwards. Each cap is a fan around its own centre vertex.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -hh : hh;
        const Vec3 n{0, cap == 0 ? -1.0f : 1.0f, 0};
        std::uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            std::uint32_t i0 = addVertex(m, {qf::cos(a0) * radius, y, qf::sin(a0) * radius}, n,
                                         {0.5f + 0.5f * qf::cos(a0), 0.5f + 0.5f * qf::sin(a0)});
            std::uint32_t i1 = addVertex(m, {qf::cos(a1) * radius, y, qf::sin(a1) * radius}, n,
                                         {0.5f + 0.5f * qf::cos(a1), 0.5f + 0.5f * qf::sin(a1)});
            m.indices.insert(m.indices.end(), {centre, i0, i1});
        }
    }
    orientTriangles(m);
    return m;
}

MeshData capsule(float radius, float height, int segments, int rings) {
    requireAtLeast("capsule", "segments", segments, 3);
    requireAtLeast("capsule", "rings", rings, 1);
    MeshData m;
    m.name = "capsule";
    // The straight part shrinks to nothing when the height is less than the diameter.
    const float straight = std::max(0.0f, height * 0.5f - radius);
    // The height actually built, which is never less than the diameter; v is measured against it.
    // Radius 0.5 and height 2 give straight 0.5 and total 2, so the top pole at y = 1 gets v = 1
    // and the bottom one v = 0.
    const float total = 2 * (straight + radius);
    // Rows run from the top pole to the bottom pole; the two equator rows bound the straight part.
    for (int half = 0; half < 2; ++half) {
        const float yOffset = half == 0 ? straight : -straight;
        for (int r = 0; r <= rings; ++r) {
            // The first half turns from the pole to the equator, the second from the equator to
            // the other pole. Both include the equator, each with its own y offset.
            const float theta = kPi * 0.5f * (half + static_cast<float>(r) / rings);
            for (int s = 0; s <= segments; ++s) {
                const float phi = 2 * kPi * s / segments;
                Vec3 n{qf::sin(theta) * qf::cos(phi), qf::cos(theta), qf::sin(theta) * qf::sin(phi)};
                Vec3 p = n * radius + Vec3{0, yOffset, 0};
                addVertex(m, p, n, {static_cast<float>(s) / segments, total > 0 ? p.y / total + 0.5f : 0.5f});
            }
        }
    }
    // Two halves of rings + 1 rows have 2 * rings + 1 gaps between them: 4 rings give 10 rows and
    // 9 bands, the middle one being the straight side.
    connectGrid(m, 0, 2 * rings + 1, segments);
    orientTriangles(m);
    return m;
}

MeshData plane(float width, float depth, int subdivisions) {
    requireAtLeast("plane", "subdivisions", subdivisions, 1);
    MeshData m;
    m.name = "plane";
    for (int r = 0; r <= subdivisions; ++r) {
        for (int c = 0; c <= subdivisions; ++c) {
            const float u = static_cast<float>(c) / subdivisions, v = static_cast<float>(r) / subdivisions;
            // Centred on the origin and facing +y: width 10 with 2 subdivisions puts the columns
            // at x = -5, 0 and 5.
            addVertex(m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    }
    connectGrid(m, 0, subdivisions, subdivisions);
    orientTriangles(m);
    return m;
}

MeshData torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    requireAtLeast("torus", "majorSegments", majorSegments, 3);
    requireAtLeast("torus", "minorSegments", minorSegments, 3);
    MeshData m;
    m.name = "torus";
    for (int i = 0; i <= majorSegments; ++i) {
        const float u = 2 * kPi * i / majorSegments;
        // Points from the middle to the tube's centre line, which lies in the xy plane with the
        // hole along z.
        const Vec3 radial{qf::cos(u), qf::sin(u), 0};
        for (int j = 0; j <= minorSegments; ++j) {
            const float v = 2 * kPi * j / minorSegments;
            // Goes round the tube: at v = 0 it points away from the middle, at majorRadius +
            // minorRadius, and half a turn later towards it, at majorRadius - minorRadius.
            const Vec3 n = radial * qf::cos(v) + Vec3{0, 0, qf::sin(v)};
            addVertex(m, radial * majorRadius + n * minorRadius, n,
                      {static_cast<float>(i) / majorSegments, static_cast<float>(j) / minorSegments});
        }
    }
    connectGrid(m, 0, majorSegments, minorSegments);
    orientTriangles(m);
    return m;
}

MeshData quad(float width, float height) {
    MeshData m;
    m.name = "quad";
    const float hw = width * 0.5f, hh = height * 0.5f;
    // The quad faces -z, so a viewer on the negative z side sees its front.
    const Vec3 n{0, 0, -1};
    std::uint32_t a = addVertex(m, {-hw, -hh, 0}, n, {0, 0});
    std::uint32_t b = addVertex(m, {hw, -hh, 0}, n, {1, 0});
    std::uint32_t c = addVertex(m, {hw, hh, 0}, n, {1, 1});
    std::uint32_t d = addVertex(m, {-hw, hh, 0}, n, {0, 1});
    addQuad(m, a, b, c, d);
    orientTriangles(m);
    return m;
}

}  // namespace meshes


// Tells whether the corner normals of each triangle with any real area run along that triangle's
// own normal. Without normals the answer is no; with normals but no triangles it is yes. Indices
// must already be valid.
bool hasFaceNormals(const MeshData& data) {
    if (data.normals.empty()) return false;
    for (std::size_t t = 0; t + 2 < data.indices.size(); t += 3) {
        const std::uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
        const Vec3 face = cross(data.positions[b] - data.positions[a], data.positions[c] - data.positions[a]);
        const float area2 = sqrLength(face);
        if (area2 < 1e-20f) continue;  // draws nothing
        const Vec3 unit = face * (1.0f / std::sqrt(area2));
        for (const std::uint32_t corner : {a, b, c}) {
            const Vec3 n = data.normals[corner];
            // Scaling the limit by the normal's length saves normalising it. 0.99999 allows a tilt
            // of about 0.26 degrees, and a normal of almost no length fails outright.
            const float n2 = sqrLength(n);
            // Either way round: the shader turns the normal towards the viewer.
            if (n2 < 1e-20f || std::abs(dot(n, unit)) < 0.99999f * std::sqrt(n2)) return false;
        }
    }
    return true;
}

namespace {

// A blend shape moves the corners, so their normals must stay the faces' at every weight. A
// face's normal is quadratic in the weight: holding at no, half and full weight, it holds
// throughout. The squash of the built-in meshes keeps a box's, a plane's and a quad's.
bool facedAtEveryWeight(const MeshData& data) {
    if (!hasFaceNormals(data)) return false;
    if (data.blendDeltas.empty()) return true;
    // The copy's positions move but its normals do not, so each pass compares the original normals
    // with the moved faces. Weights here run from 0 to 1, not to 100.
    MeshData moved = data;
    for (const float weight : {0.5f, 1.0f}) {
        for (std::size_t i = 0; i < data.positions.size(); ++i)
            moved.positions[i] = data.positions[i] + data.blendDeltas[i] * weight;
        if (!hasFaceNormals(moved)) return false;
    }
    return true;
}

}  // namespace

GpuMesh::GpuMesh(const MeshData& data) { upload(data); }

GpuMesh::~GpuMesh() { release(); }

// Zeroing the other mesh's names keeps its destructor from deleting the buffers that now belong to
// this one.
GpuMesh::GpuMesh(GpuMesh&& other) noexcept
    : vao_(std::exchange(other.vao_, 0)),
      vbo_(std::exchange(other.vbo_, 0)),
      ibo_(std::exchange(other.ibo_, 0)),
      indexCount_(std::exchange(other.indexCount_, 0)),
      hasBlend_(std::exchange(other.hasBlend_, false)),
      faceted_(std::exchange(other.faceted_, false)),
      boundsCentre_(other.boundsCentre_),
      boundsRadius_(other.boundsRadius_),
      cpuVertices_(std::move(other.cpuVertices_)),
      cpuIndices_(std::move(other.cpuIndices_)) {}

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    // Without this test, assigning a mesh to itself would delete its buffers and then keep the
    // dead names.
    if (this != &other) {
        // The old buffers must go before their names are overwritten, or nothing could delete them
        // any more.
        release();
        vao_ = std::exchange(other.vao_, 0);
        vbo_ = std::exchange(other.vbo_, 0);
        ibo_ = std::exchange(other.ibo_, 0);
        indexCount_ = std::exchange(other.indexCount_, 0);
        hasBlend_ = std::exchange(other.hasBlend_, false);
        faceted_ = std::exchange(other.faceted_, false);
        boundsCentre_ = other.boundsCentre_;
        boundsRadius_ = other.boundsRadius_;
        cpuVertices_ = std::move(other.cpuVertices_);
        cpuIndices_ = std::move(other.cpuIndices_);
    }
    return *this;
}

void GpuMesh::release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    // Zero marks the names as gone: a second release deletes nothing, and upload() generates new
    // ones.
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
    cpuVertices_.clear();
    cpuIndices_.clear();
}

void GpuMesh::upload(const MeshData& data) {
    // Comes before any change, so a mesh that is rejected leaves the earlier contents in place.
    data.validate();
    std::vector<float> vertices(data.positions.size() * kFloatsPerVertex, 0.0f);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        float* v = &vertices[i * kFloatsPerVertex];
        const Vec3 p = data.positions[i];
        // Missing attributes get fixed values, normals pointing up and the rest zero, so one
        // vertex layout serves all meshes.
        const Vec3 n = data.normals.empty() ? Vec3{0, 1, 0} : data.normals[i];
        const Vec2 uv = data.uvs.empty() ? Vec2{} : data.uvs[i];
        const Vec3 d = data.blendDeltas.empty() ? Vec3{} : data.blendDeltas[i];
        // This order must match sizes[] below: position, normal, uv, blend delta.
        const float values[kFloatsPerVertex] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, d.x, d.y, d.z};
        std::copy(std::begin(values), std::end(values), v);
    }
    // A repeated upload keeps the names and refills the same buffers.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
    }
    // Bound first because the vertex array records the index buffer and the attribute pointers set
    // while it is bound.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const GLint sizes[] = {3, 3, 2, 3};
    std::size_t offset = 0;
    for (GLuint loc = 0; loc < 4; ++loc) {
        glEnableVertexAttribArray(loc);
        // The offset counts floats and is turned into bytes here: 0, 3, 6 and 8 floats become 0,
        // 12, 24 and 32 bytes. The pointer refers to the buffer bound to GL_ARRAY_BUFFER at this
        // moment.
        glVertexAttribPointer(loc, sizes[loc], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[loc]);
    }
    // Unbound so that a later index buffer binding does not end up recorded in this mesh's vertex
    // array.
    glBindVertexArray(0);
    indexCount_ = static_cast<std::int32_t>(data.indices.size());
    hasBlend_ = !data.blendDeltas.empty();
    // The blend weight moves each vertex between p and p + delta, so both ends bound it.
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    auto eachCorner = [&data](auto&& use) {
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            use(data.positions[i]);
            if (!data.blendDeltas.empty()) use(data.positions[i] + data.blendDeltas[i]);
        }
    };
    // The first point seeds both ends of the box; starting from zero would stretch it to the
    // origin for a mesh that lies elsewhere. With no positions, centre and radius stay zero.
    bool first = true;
    eachCorner([&](Vec3 p) {
        lo = first ? p : Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = first ? p : Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        first = false;
    });
    boundsCentre_ = (lo + hi) * 0.5f;
    float radius2 = 0;
    // A second pass is needed because the distances depend on the finished centre. A sphere that
    // holds both ends of a vertex's path also holds everything between them.
    eachCorner([&](Vec3 p) { radius2 = std::max(radius2, sqrLength(p - boundsCentre_)); });
    boundsRadius_ = std::sqrt(radius2);
    faceted_ = facedAtEveryWeight(data);
    cpuVertices_.clear();
    cpuIndices_.clear();
    // Meshes with few enough vertices keep a copy on the CPU; the clearing above removes the copy
    // of an earlier, smaller mesh. The vertices can be moved out now because glBufferData has
    // already copied them.
    if (!data.indices.empty() && data.positions.size() <= kMergeableVertices) {
        cpuVertices_ = std::move(vertices);
        cpuIndices_ = data.indices;
    }
}

}  // namespace qf

/*
 * Tests the fixed-size vector, matrix and quaternion templates over Fp32. They cover elementwise
 * and product arithmetic, row-major storage, a layout of nothing but floats, the Hamilton product
 * and renormalisation. One test compares quaternion products and the sensorFusion rotations with a
 * written-out scalar formula, bit for bit. It runs over hand-picked and seeded random quaternions,
 * which pins the order in which the library combines terms.
 */
#include "numerics/qdVectorFixed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "sensorFusion/frameRotation.h"

namespace vnx::qdVectorFixed {
namespace {

TEST(QdVector, ElementwiseArithmeticAndProducts)
{
    const Vector3 a{1.0f, 2.0f, 3.0f};
    const Vector3 b{-4.0f, 0.5f, 2.0f};
    EXPECT_EQ(a + b, (Vector3{-3.0f, 2.5f, 5.0f}));
    EXPECT_EQ(a - b, (Vector3{5.0f, 1.5f, 1.0f}));
    EXPECT_EQ(a * Fp32(2.0f), (Vector3{2.0f, 4.0f, 6.0f}));
    EXPECT_EQ(Fp32(2.0f) * a, a * Fp32(2.0f));
    EXPECT_EQ(a / Fp32(2.0f), (Vector3{0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(-a, (Vector3{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(elementMul(a, b), (Vector3{-4.0f, 1.0f, 6.0f}));
    // 1·(-4) + 2·0.5 + 3·2 = -4 + 1 + 6 = 3.
    EXPECT_EQ(dot(a, b).value(), 3.0f);
    // Worked out: (2·2 - 3·0.5, 3·(-4) - 1·2, 1·0.5 - 2·(-4)) = (2.5, -14, 8.5).
    EXPECT_EQ(cross(a, b), (Vector3{2.5f, -14.0f, 8.5f}));
    EXPECT_EQ(a.normSquared().value(), 14.0f);
    EXPECT_EQ((Vector3{3.0f, 4.0f, 0.0f}).norm().value(), 5.0f);
}

TEST(QdVector, InfinityNormCountsTheLowerBoundAsTheUpper)
{
    // -2^31 has magnitude 2^31, so infNorm must take absolute values before the maximum. In w, -7
    // beats the larger signed value 6 for the same reason.
    const vector<Fp32, 6> v{1.0f, -2147483648.0f, 5.0f, 0.0f, -3.0f, 2.0f};
    EXPECT_EQ(v.infNorm().value(), 2147483648.0f);
    const vector<Fp32, 2> w{-7.0f, 6.0f};
    EXPECT_EQ(w.infNorm().value(), 7.0f);
}

TEST(QdVector, IsAPlainArrayOfFloats)
{
    // The static_asserts fix the layout at compile time: each object holds its floats and no
    // padding or other members.
    static_assert(sizeof(vector<Fp32, 21>) == 21 * sizeof(float));
    static_assert(sizeof(matrix<Fp32, 9, 9>) == 81 * sizeof(float));
    Vector3 v{};
    EXPECT_EQ(v, Vector3::zeros());
    v.fill(Fp32(2.0f));
    EXPECT_EQ(v[2].value(), 2.0f);
}

TEST(QdMatrix, StoredRowByRow)
{
    // The nine values fill row 0 first, so m(0,1) is the second value (2) and m(1,0) the fourth
    // (4).
    Matrix3 m{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    EXPECT_EQ(m(0, 1).value(), 2.0f);
    EXPECT_EQ(m(1, 0).value(), 4.0f);
    EXPECT_EQ(m.row(2), (Vector3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(m.column(2), (Vector3{3.0f, 6.0f, 9.0f}));
    EXPECT_EQ(m.transpose()(0, 1).value(), 4.0f);
    // Vector3{} is all zeros, so column 0 is cleared. Row 2 is then overwritten, replacing the
    // zero just written at (2,0) with 1.
    m.setColumn(0, Vector3{});
    m.setRow(2, Vector3{{1.0f, 1.0f, 1.0f}});
    EXPECT_EQ(m, (Matrix3{0.0f, 2.0f, 3.0f, 0.0f, 5.0f, 6.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(QdMatrix, Products)
{
    const matrix<Fp32, 2, 3> a{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const matrix<Fp32, 3, 2> b{7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f};
    // For example, entry (0,0) is 1·7 + 2·9 + 3·11 = 58, and entry (1,1) is 4·8 + 5·10 + 6·12 =
    // 154.
    EXPECT_EQ(a * b, (matrix<Fp32, 2, 2>{58.0f, 64.0f, 139.0f, 154.0f}));
    // (1 - 3, 4 - 6) = (-2, -2): a 2×3 matrix times a 3-vector gives a 2-vector.
    EXPECT_EQ((a * Vector3{1.0f, 0.0f, -1.0f}), (vector<Fp32, 2>{-2.0f, -2.0f}));
    EXPECT_EQ((Matrix3::identity() * Vector3{1.0f, 2.0f, 3.0f}), (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(Matrix3::identity() + Matrix3::identity(), Matrix3::identity() * Fp32(2.0f));
    EXPECT_EQ((Matrix3::identity() - Matrix3::identity()), Matrix3::zeros());
}

TEST(QdQuaternion, HamiltonProductAndConjugate)
{
    // Components are ordered scalar first, then i, j, k.
    const Quaternion i{0.0f, 1.0f, 0.0f, 0.0f}, j{0.0f, 0.0f, 1.0f, 0.0f}, k{0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * k, i);
    EXPECT_EQ(k * i, j);
    EXPECT_EQ(j * i, -k);
    // q has norm squared 4·0.25 = 1, so q times its conjugate must come out as the identity
    // exactly.
    const Quaternion q{0.5f, -0.5f, 0.5f, 0.5f};
    EXPECT_EQ(q * q.conj(), Quaternion::identity());
    EXPECT_EQ(q.conj(), (Quaternion{0.5f, 0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(dot(q, q).value(), 1.0f);
}

/// The Hamilton product written out, one scalar operation at a time.
Quaternion writtenOutProduct(const Quaternion& a, const Quaternion& b)
{
    // Each component sums its four float products left to right. This is the reference order that
    // operator* and the rotations are held to.
    const float a0 = a[0].value(), a1 = a[1].value(), a2 = a[2].value(), a3 = a[3].value();
    const float b0 = b[0].value(), b1 = b[1].value(), b2 = b[2].value(), b3 = b[3].value();
    return {Fp32::raw(a0 * b0 - a1 * b1 - a2 * b2 - a3 * b3), Fp32::raw(a0 * b1 + a1 * b0 + a2 * b3 - a3 * b2),
            Fp32::raw(a0 * b2 - a1 * b3 + a2 * b0 + a3 * b1), Fp32::raw(a0 * b3 + a1 * b2 - a2 * b1 + a3 * b0)};
}

// Compares bit patterns rather than values, so +0 against -0 counts as a mismatch even though the
// two compare equal as floats.
bool sameBits(const Fp32* a, const Fp32* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i].value()) != std::bit_cast<std::uint32_t>(b[i].value()))
            return false;
    return true;
}

TEST(QdQuaternion, ProductsAndRotationsAreTheWrittenOutSumsToTheBit)
{
    // Unit and arbitrary quaternions, zeros of either sign (a rotated vector
    // has a zero scalar part; the identity rotation meets zero components),
    // and components far apart in size.
    std::vector<Quaternion> qs = {
        Quaternion::identity(),
        {0.0f, 1.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, -0.0f, 1.0f},
        {0.5f, -0.5f, 0.5f, 0.5f},
        {-1.0f, -0.0f, 0.0f, -0.0f},
        {1e-30f, 3e20f, -7.5f, 1e-5f},
        {0.0f, -0.0f, 0.0f, -0.0f},
    };
    // The fixed seed gives the same random quaternions on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
    for (int i = 0; i < 60; ++i) {
        Quaternion q{Fp32(uniform(random)), Fp32(uniform(random)), Fp32(uniform(random)), Fp32(uniform(random))};
        // Even indices are made unit, as rotations normally use, and odd ones stay arbitrary; the
        // sums must match the reference either way.
        if (i % 2 == 0)
            q.renormalize();
        qs.push_back(q);
    }
    int products = 0;
    int rotations = 0;
    for (const Quaternion& a : qs) {
        for (const Quaternion& b : qs) {
            const Quaternion product = a * b;
            const Quaternion expected = writtenOutProduct(a, b);
            // Matches are counted rather than asserted per pair, so a failure shows up as one
            // short total instead of a line per pair.
            products += sameBits(product.e, expected.e, 4) ? 1 : 0;
            // b's vector part carried by a, and by its inverse.
            const Vector3 v = b.vec();
            // p is the pure quaternion of v. The forward rotation is a·p·a* and the inverse is
            // a*·p·a, and only the vector part is compared.
            const Quaternion p{Fp32(0.0f), v[0], v[1], v[2]};
            const Vector3 forward = sensorFusion::rotateByQuaternion(a, v);
            const Vector3 back = sensorFusion::rotateByConjugate(a, v);
            const Vector3 forwardExpected = writtenOutProduct(writtenOutProduct(a, p), a.conj()).vec();
            const Vector3 backExpected = writtenOutProduct(writtenOutProduct(a.conj(), p), a).vec();
            rotations += sameBits(forward.e, forwardExpected.e, 3) && sameBits(back.e, backExpected.e, 3) ? 1 : 0;
        }
    }
    // 7 fixed plus 60 random quaternions give 67·67 = 4489 ordered pairs, and every one must
    // match.
    const int pairs = static_cast<int>(qs.size() * qs.size());
    EXPECT_EQ(products, pairs);
    EXPECT_EQ(rotations, pairs);
}

TEST(QdQuaternion, RenormalizesOnlyOutsideTheBand)
{
    // A quaternion whose norm is within a narrow band of 1 must be left exactly as it was.
    Quaternion inBand{1.00000005f, 0.0f, 0.0f, 0.0f};
    const Quaternion before = inBand;
    inBand.renormalize();
    EXPECT_EQ(inBand, before);
    // A norm of 2 lies outside the band, so the quaternion is scaled down to (1, 0, 0, 0).
    Quaternion outside{2.0f, 0.0f, 0.0f, 0.0f};
    outside.renormalize();
    EXPECT_EQ(outside, Quaternion::identity());
    // 0.6² + 0.88² = 1.1344 lies outside the band, so after renormalising the norm squared must be
    // within 2e-7 of 1.
    Quaternion scaled{0.6f, 0.0f, 0.8f * 1.1f, 0.0f};
    scaled.renormalize();
    EXPECT_NEAR(scaled.normSquared().value(), 1.0f, 2e-7f);
}

} // namespace
} // namespace vnx::qdVectorFixed

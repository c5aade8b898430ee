// The audio path: a stereo-linked detector finds every hit, a gain law in dB reshapes
// its front, body and tail, and the gain meets the input 2 ms late through the
// lookahead delay. On the way the per-millisecond extremes of input and output and
// the start of every hit go to the rings the editor draws.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "effect/transient_sculpt_program.h"
#include "runtime/index.h"

namespace {

constexpr double kTiny = 4.450147717014403e-308;  // 2^-1021
constexpr double kLargest = 1.7976931348623157e308;
// Each delay line has this many slots; above about 511 kHz the lookahead is held here.
constexpr double kDelaySlots = 1024;

// Every stored result: vanishing or non-finite values become 0.
inline double clean(double x) noexcept {
    const double a = std::fabs(x);
    return (a >= kTiny) & (a <= kLargest) ? x : 0.0;
}

// The same for results that cannot overflow (levels held below the input's magnitude,
// gains in dB behind their limits): only vanishing values and NaN need catching.
inline double flush(double x) noexcept { return std::fabs(x) >= kTiny ? x : 0.0; }

// Level in dB of x + 1e-12, taken anew only when x differs from the level it was taken for.
inline double level_db(double x, double& of, double& db, double db_ln) noexcept {
    if (x != of) {
        of = x;
        db = std::log(x + 1e-12) * db_ln;
    }
    return db;
}

// A rate that is not a positive number acts as 0, which keeps every multiplier of the
// detector within 0..1 and so every envelope below the input's magnitude.
inline double usable_rate(double fs) noexcept { return fs > 0 && fs <= kLargest ? fs : 0.0; }

// Truth test of the effect language.
inline bool truth(double x) noexcept { return std::fabs(x) >= 0.00001; }

// Modulo on the integer parts of both operands; 0 for a zero divisor.
inline double int_mod(double a, double b) noexcept {
    const int64_t d = static_cast<int64_t>(jsfx::saturate_int(b));
    if (d == 0) return 0;
    const double whole = std::trunc(a);
    if (!(std::fabs(whole) < 9.0e18)) return 0;
    return static_cast<double>(static_cast<int64_t>(whole) % d);
}

// Memory cell of the delay line or ring at base + offset; out of range the sink.
inline double& cell(jsfx::Program& p, double index) noexcept {
    const uint32_t i = jsfx::memory_index(index);
    return i < static_cast<uint32_t>(p.mem_size) ? p.mem[i] : p.sink;
}

}  // namespace

void TransientSculpt_Program::init_audio() {
    const double fs = usable_rate(srate);
    la = std::clamp(clean(std::floor(fs * 0.002 + 0.5)), 0.0, kDelaySlots);
    hold = std::max(0.0, clean(std::floor(fs * 0.012 + 0.5)));
    blk = std::max(1.0, clean(std::floor(fs / 1000 + 0.5)));
    rel_f = clean(std::exp(-1 / (fs * 0.02)));
    rel_s = clean(std::exp(-1 / (fs * 0.3)));
    c_slow = clean(1 - std::exp(-1 / (fs * 0.03)));
    c_max = clean(std::exp(-1 / (fs * 1.5)));
    c_att = clean(1 - std::exp(-1 / (fs * 0.008)));
    g_fast = clean(1 - std::exp(-1 / (fs * 0.0003)));
    g_slow = clean(1 - std::exp(-1 / (fs * 0.004)));
    g_att = clean(1 - std::exp(-1 / (fs * 0.0005)));

    dly_l = 0;
    dly_r = 1024;
    dly_n = kDelaySlots;
    wi_mx = 4096;
    wi_mn = 12288;
    wo_mx = 20480;
    wo_mn = 28672;
    hit_b = 36864;

    e = hc = es2 = hc2 = sl = 0;
    mxl = 1e-9;
    armed = 1;
    pk = 1e-9;
    t0 = -1;
    ns = 0;
    ea = 0;
    gs = ga = 0;
    dpos = 0;
    imx = imn = omx = omn = 0;
    bfill = bc = hit_w = 0;
    // No level or gain has been converted yet: NaN equals nothing.
    const double none = std::numeric_limits<double>::quiet_NaN();
    e_db_of = pk_db_of = es2_db_of = ea_db_of = gl_of = none;

    const auto lines = static_cast<uint32_t>(std::min(2048, mem_size));
    std::fill(mem, mem + lines, 0.0);
}

void TransientSculpt_Program::section_slider() {
    pdc_delay = la;
    pdc_bot_ch = 0;
    pdc_top_ch = 2;
}

void TransientSculpt_Program::section_block() {
    mode = clean(std::floor(slider[0] + 0.5));
    punch = clean(slider[1] * 0.01);
    kd = clean(1 / std::max(0.25, slider[2]));
    sus = clean(slider[3]);
    amt = clean(slider[4] * 0.01);
    kr = clean(1 / std::max(0.25, slider[5]));
    t60 = clean(std::max(15.0, slider[6]) * 0.001 * usable_rate(srate));
    og = truth(slider[7]) ? clean(std::exp(slider[7] * ln10_20)) : 1;
    ig = truth(slider[9]) ? clean(std::exp(slider[9] * ln10_20)) : 1;
}

void TransientSculpt_Program::section_sample() {
    double L = spl[0], R = spl[1];

    // 1-2: input gain, detector input.
    if (truth(ig - 1)) {
        L *= ig;
        R *= ig;
    }
    L = clean(L);
    R = clean(R);
    const double lv = std::max(std::fabs(L), std::fabs(R));
    v = lv;

    // 3-7: envelopes.
    double le = e;
    if (lv >= le) {
        hc = hold;
        le = lv;
    } else if (hc > 0) {
        hc -= 1;
    } else {
        le = flush(le * rel_f);
    }
    e = le;
    double les2 = es2;
    if (lv >= les2) {
        hc2 = hold;
        les2 = lv;
    } else if (hc2 > 0) {
        hc2 -= 1;
    } else {
        les2 = flush(les2 * rel_s);
    }
    es2 = les2;
    const double lsl = flush(sl + (le - sl) * c_slow);
    sl = lsl;
    const double lmxl = flush(std::max(mxl * c_max, le));
    mxl = lmxl;
    const double ljump = clean(le / (lsl + 1e-12));
    jump = ljump;

    // 8-10: hits.
    if (truth(armed) && ljump > 2 && le > 0.001 && le > lmxl * 0.0316) {
        pk = le;
        t0 = ns;
        armed = 0;
        cell(*this, hit_b + int_mod(hit_w, hit_n)) = std::floor((ns + la) / blk);
        hit_w += 1;
    }
    if (ljump < 1.26 && !truth(armed)) armed = 1;
    if (pk < le) pk = le;

    // 11: attack follower, rising over 8 ms, falling at once.
    double lea = le;
    if (le >= ea) lea = flush(ea + (le - ea) * c_att);
    ea = lea;

    // 12-14: levels in dB (finite: the logarithm's argument is at least 1e-12).
    const double ldb = level_db(le, e_db_of, e_db_keep, db_ln);
    e_db = ldb;
    if (pk != pk_db_of) {
        pk_db_of = pk;
        pk_db_keep = std::log(pk) * db_ln;
    }
    const double ldd = flush(std::min(0.0, ldb - pk_db_keep));
    dd = ldd;
    const double ldr = flush(std::min(0.0, ldd + zone_db));
    dr = ldr;

    // 15: release term of the active mode.
    double a = 0;
    if (!truth(mode)) {
        // A slow envelope equal to the fast one gives no difference and no logarithm.
        const double slow_db = les2 == le ? ldb : level_db(les2, es2_db_of, es2_db_keep, db_ln);
        a = std::max(-60.0, std::min((ldb - slow_db) * (-2 * amt), boost_db));
    } else if (!truth(mode - 1)) {
        if (kr >= 1)
            a = std::max(-cut_db, (kr - 1) * ldr);
        else
            a = std::min(std::min(floor_db, -ldr) * (1 - kr), boost_db);
    } else if (t0 >= 0) {
        const double ltt = clean((ns - t0) / t60 * -60);
        tt = ltt;
        if (ltt - ldd > 0)
            a = std::min(ltt - std::max(ldd, -floor_db), boost_db);
        else
            a = std::max(-cut_db, ltt - ldd);
    }
    a = flush(a);
    rel_a = a;
    double lg = a;

    // 16: body.
    if (t0 >= 0) {
        const double lu = flush(std::min(-ldd / zone_db, 1.0));
        u = lu;
        const double body = std::max(ldd, -zone_db) * (kd - 1) + (3 - 2 * lu) * lu * lu * sus + a;
        lg = flush(std::max(-cut_db, std::min(body, boost_db)));
    }

    // 17: a boost fades out near silence.
    if (le < 3e-5 && lg > 0) lg = flush(lg * std::max(0.0, (ldb + 110) / 20));
    g = lg;

    // 18: smoothing, fast towards 0 dB, slow away from it.
    const double lgs = gs;
    const double c = std::fabs(lg) >= std::fabs(lgs) ? g_slow : g_fast;
    const double ngs = flush(lgs + (lg - lgs) * c);
    gs = ngs;

    // 19: attack. A follower equal to the envelope gives no difference and no logarithm.
    double lat = 0;
    if (truth(punch) && lea != le) {
        const double follower_db = level_db(lea, ea_db_of, ea_db_keep, db_ln);
        lat = flush(std::clamp(punch * (ldb - follower_db), -24.0, 12.0));
    }
    at = lat;
    const double lga = flush(ga + (lat - ga) * g_att);
    ga = lga;

    // 20: lookahead delay.
    double lx0 = L, lx1 = R;
    if (truth(la)) {
        double& left = cell(*this, dly_l + dpos);
        double& right = cell(*this, dly_r + dpos);
        lx0 = left;
        lx1 = right;
        left = L;
        right = R;
        dpos += 1;
        if (dpos >= la) dpos = 0;
    }
    x0 = lx0;
    x1 = lx1;

    // 21: gain.
    const double lgg = flush(ngs + lga);
    gg = lgg;
    if (truth(lgg)) {
        if (lgg != gl_of) {
            gl_of = lgg;
            gl_keep = clean(std::exp(lgg * ln10_20));
        }
        gl = gl_keep;
        L = clean(gl_keep * lx0);
        R = clean(gl_keep * lx1);
    } else {
        L = lx0;
        R = lx1;
    }

    // 22: display capture, one block per millisecond.
    const double lxm = clean((lx0 + lx1) * 0.5);
    const double lym = clean((L + R) * 0.5);
    xm = lxm;
    ym = lym;
    if (truth(bfill)) {
        imx = std::max(imx, lxm);
        imn = std::min(imn, lxm);
        omx = std::max(omx, lym);
        omn = std::min(omn, lym);
    } else {
        imx = imn = lxm;
        omx = omn = lym;
    }
    bfill += 1;
    if (bfill >= blk) {
        const double lrb = int_mod(bc, ring_n);
        rb = lrb;
        cell(*this, wi_mx + lrb) = imx;
        cell(*this, wi_mn + lrb) = imn;
        cell(*this, wo_mx + lrb) = omx;
        cell(*this, wo_mn + lrb) = omn;
        bfill = 0;
        bc += 1;
    }

    // 23-24.
    ns += 1;
    if (truth(og - 1)) {
        L = clean(L * og);
        R = clean(R * og);
    }
    spl[0] = L;
    spl[1] = R;
}

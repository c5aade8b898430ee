// The audio path: a stereo-linked detector finds every hit, a gain law in dB reshapes
// its front, body and tail, and the gain meets the input 2 ms late through the
// lookahead delay. On the way the per-millisecond extremes of input and output and
// the start of every hit go to the rings the editor draws.
#include <algorithm>
#include <cmath>
#include <cstdint>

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
    return a >= kTiny && a <= kLargest ? x : 0.0;
}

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
    const double fs = srate;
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
    pk_db_of = 0;  // forces the peak's level to be taken anew

    const auto lines = static_cast<uint32_t>(std::min(2048, mem_size));
    std::fill(mem, mem + lines, 0.0);
}

void TransientSculpt_Program::section_slider() {
    pdc_delay = la;
    pdc_bot_ch = 0;
    pdc_top_ch = 2;
}

void TransientSculpt_Program::section_block() {
    mode = std::floor(slider[0] + 0.5);
    punch = slider[1] * 0.01;
    kd = 1 / std::max(0.25, slider[2]);
    sus = slider[3];
    amt = slider[4] * 0.01;
    kr = 1 / std::max(0.25, slider[5]);
    t60 = std::max(15.0, slider[6]) * 0.001 * srate;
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
        le = clean(le * rel_f);
    }
    e = le;
    if (lv >= es2) {
        hc2 = hold;
        es2 = lv;
    } else if (hc2 > 0) {
        hc2 -= 1;
    } else {
        es2 = clean(es2 * rel_s);
    }
    const double lsl = clean(sl + (le - sl) * c_slow);
    sl = lsl;
    mxl = clean(std::max(mxl * c_max, le));
    const double ljump = clean(le / (lsl + 1e-12));
    jump = ljump;

    // 8-10: hits.
    if (truth(armed) && ljump > 2 && le > 0.001 && le > mxl * 0.0316) {
        pk = le;
        t0 = ns;
        armed = 0;
        cell(*this, hit_b + int_mod(hit_w, hit_n)) = std::floor((ns + la) / blk);
        hit_w += 1;
    }
    if (!truth(armed) && ljump < 1.26) armed = 1;
    if (pk < le) pk = le;

    // 11: attack follower, rising over 8 ms, falling at once.
    if (le >= ea)
        ea = clean(ea + (le - ea) * c_att);
    else
        ea = le;

    // 12-14: levels in dB. The peak's log is taken only when the peak changes.
    const double ldb = clean(std::log(le + 1e-12) * db_ln);
    e_db = ldb;
    if (pk != pk_db_of || pk_db_of == 0) {
        pk_db = std::log(pk) * db_ln;
        pk_db_of = pk;
    }
    const double ldd = clean(std::min(0.0, ldb - pk_db));
    dd = ldd;
    const double ldr = clean(std::min(0.0, ldd + zone_db));
    dr = ldr;

    // 15: release term of the active mode.
    double a = 0;
    if (!truth(mode)) {
        a = (ldb - std::log(es2 + 1e-12) * db_ln) * (-2 * amt);
        a = std::max(-60.0, std::min(a, boost_db));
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
    a = clean(a);
    rel_a = a;
    double lg = a;

    // 16: body.
    if (t0 >= 0) {
        const double lu = clean(std::min(-ldd / zone_db, 1.0));
        u = lu;
        const double body = std::max(ldd, -zone_db) * (kd - 1) + (3 - 2 * lu) * lu * lu * sus + a;
        lg = clean(std::max(-cut_db, std::min(body, boost_db)));
    }

    // 17: a boost fades out near silence.
    if (le < 3e-5 && lg > 0) lg = clean(lg * std::max(0.0, (ldb + 110) / 20));
    g = lg;

    // 18: smoothing, fast towards 0 dB, slow away from it.
    double lgs = gs;
    lgs = clean(lgs + (lg - lgs) * (std::fabs(lg) >= std::fabs(lgs) ? g_slow : g_fast));
    gs = lgs;

    // 19: attack.
    double lat = 0;
    if (truth(punch))
        lat = clean(std::clamp(punch * (ldb - std::log(ea + 1e-12) * db_ln), -24.0, 12.0));
    at = lat;
    const double lga = clean(ga + (lat - ga) * g_att);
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
    const double lgg = clean(lgs + lga);
    gg = lgg;
    if (truth(lgg)) {
        const double lgl = clean(std::exp(lgg * ln10_20));
        gl = lgl;
        L = clean(lgl * lx0);
        R = clean(lgl * lx1);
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

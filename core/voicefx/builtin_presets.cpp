/*
 * Supplies the built-in voice settings as a single JSON text, so changing a voice means editing
 * data, not code. The text has three main parts: notes on the fields, settings shared by all
 * voices, and the list of voices, each naming only the effects it uses. Including the header
 * matters: its extern declaration gives the constant external linkage, which a const at namespace
 * scope would otherwise lack, and other sources could not link to it. The voice ids are repeated
 * in VOICE_PRESET_IDS, so adding, renaming or removing a voice here needs the same change there.
 */
#include "voicefx/builtin_presets.h"

namespace velaro::voicefx {

// The raw literal needs no escapes, but the text must not contain its closing delimiter. JSON has
// no comments, so notes sit in fields whose names start with an underscore. Some numbers depend on
// each other: the robot's comb delay of 7.7 ms follows from its fixed pitch, 1000 / 130 = 7.69, so
// change both together. hk_honest gives vibrato and amp_mod the same 4.5 Hz rate and synchronises
// them. Bands in an eq list run in the order written. By the target_pitch formula, a 125 Hz median
// and a 250 Hz target give 12 semitones, which loli's limit would cut to 10.
const std::string_view VOICE_PRESETS_JSON = R"json({
  "version": "1.0",
  "_readme": "变声器 6 个音色的起始参数，需要用真实录音 A/B 对比后微调。以 _ 开头的字段都是说明，程序可以忽略。",
  "_doc": {
    "pitch_semitones": "音高偏移，单位半音，正数升高；与 intonation_scale 一起决定每帧的变调比例。",
    "formant_semitones": "共振峰偏移，单位半音，与音高偏移分开处理。",
    "no_formant_fallback": "不能做共振峰偏移时的备用参数（程序总是做共振峰偏移）。",
    "tempo": "语速倍数，1.0 保持原速。",
    "intonation_scale": "在对数域里缩放语调起伏：输出音高 = 中位音高 × (输入音高 / 中位音高) ^ intonation_scale；1 不变，大于 1 夸张，小于 1 平淡，0 完全拉平。",
    "fixed_f0_hz": "设置后每个浊音帧都用这个音高，pitch_semitones、target_pitch 和 intonation_scale 不起作用。",
    "target_pitch": "按目标音高计算偏移：12 × log2(target_hz / 整段录音的中位音高)，限制在 min_semitones 与 max_semitones 之间。",
    "vibrato": "周期性的音高颤动：rate_hz 频率，depth_cents 幅度（正负），rate_jitter_hz 频率的随机浮动范围。",
    "amp_mod": "周期性的音量调制：rate_hz 频率，depth 深度 0 到 1，sync_with_vibrato 跟随颤音的振荡器。",
    "breath_noise": "叠加的气声：level_db 相对人声包络的电平，highpass_hz 白噪声高通的截止频率。",
    "saturation": "软削波：drive_db 削波前的增益，mix 削波信号所占比例。",
    "comb_filter": "反馈梳状滤波：delay_ms 延时（取 1000 / fixed_f0_hz 时共振与固定音高重合），feedback 反馈增益，mix 滤波信号所占比例。",
    "bitcrush": "降低位深，采样率不变：bit_depth 量化位数。",
    "eq": "按列表顺序串联的滤波段：type 为 highpass、lowpass、peak、lowshelf 或 highshelf，freq_hz 频率，gain_db 增益（peak 与搁架），q 品质因数。",
    "compressor": "压缩器：threshold_db 阈值，ratio 压缩比，attack_ms 启动时间，release_ms 释放时间。",
    "reverb": "混响：type 为 hall 时是大厅，其他为普通房间；decay_sec 衰减时间（RT60），predelay_ms 预延时，mix 混响信号所占比例。",
    "output_gain_db": "加在响度校正上的校准增益，单位 dB。",
    "_desc": "音色的简短说明。"
  },
  "global": {
    "sample_rate_hz": 48000,
    "_sample_rate_note": "如果语音链路是 16kHz，7kHz 以上的 EQ 点（萝莉的 10kHz 高架）改到 6kHz。",
    "chain_order": [
      "pitch_tracking",
      "pitch_formant_tempo",
      "vibrato",
      "amp_mod",
      "breath_noise",
      "saturation",
      "comb_filter",
      "bitcrush",
      "eq",
      "compressor",
      "reverb",
      "output_gain",
      "limiter"
    ],
    "_chain_note": "pitch_tracking 只做分析，不改声音。vibrato 也可以直接并进 pitch_formant_tempo 的逐帧变调比例里。",
    "pitch_tracking": {
      "algorithm": "YIN",
      "f0_min_hz": 60,
      "f0_max_hz": 500,
      "frame_ms": 40,
      "hop_ms": 10,
      "median_window_sec": 1.5
    },
    "loudness": {
      "target_lufs": -16,
      "max_diff_between_presets_db": 1.0
    },
    "limiter": {
      "ceiling_dbfs": -1.0,
      "release_ms": 50
    }
  },
  "presets": [
    {
      "id": "loli",
      "name": "萝莉",
      "_desc": "夹子音：高、亮、带气声，有轻快的小颤音",
      "pitch_semitones": 9,
      "formant_semitones": 4,
      "no_formant_fallback": { "pitch_semitones": 6 },
      "tempo": 1.08,
      "intonation_scale": 1.3,
      "target_pitch": { "enabled": false, "target_hz": 250, "min_semitones": 4, "max_semitones": 10 },
      "vibrato": { "rate_hz": 6.5, "depth_cents": 15, "rate_jitter_hz": 0 },
      "breath_noise": { "level_db": -30, "highpass_hz": 4000 },
      "eq": [
        { "type": "highpass", "freq_hz": 180, "q": 0.707 },
        { "type": "peak", "freq_hz": 4000, "gain_db": 3, "q": 1.0 },
        { "type": "highshelf", "freq_hz": 10000, "gain_db": 3, "q": 0.707 }
      ],
      "output_gain_db": 0
    },
    {
      "id": "uncle",
      "name": "大叔",
      "_desc": "低沉浑厚，带一点沙哑",
      "pitch_semitones": -4,
      "formant_semitones": -2.5,
      "tempo": 0.95,
      "intonation_scale": 1.0,
      "target_pitch": { "enabled": false, "target_hz": 95, "min_semitones": -9, "max_semitones": -2 },
      "saturation": { "drive_db": 6, "mix": 0.3 },
      "eq": [
        { "type": "peak", "freq_hz": 200, "gain_db": 4, "q": 0.8 },
        { "type": "peak", "freq_hz": 5000, "gain_db": -2, "q": 1.0 }
      ],
      "compressor": { "threshold_db": -20, "ratio": 3, "attack_ms": 10, "release_ms": 120 },
      "reverb": { "type": "room", "decay_sec": 0.4, "predelay_ms": 0, "mix": 0.08 },
      "output_gain_db": 0
    },
    {
      "id": "hk_witty",
      "name": "港腔·无厘头",
      "_desc": "略高、语速快、语调夸张，中高频尖利",
      "pitch_semitones": 2,
      "formant_semitones": 1,
      "tempo": 1.18,
      "intonation_scale": 1.8,
      "eq": [
        { "type": "highpass", "freq_hz": 150, "q": 0.707 },
        { "type": "peak", "freq_hz": 2500, "gain_db": 4, "q": 1.0 }
      ],
      "output_gain_db": 0
    },
    {
      "id": "hk_honest",
      "name": "港腔·老拍档",
      "_desc": "略低、语速慢、语调平，鼻音重，声音发闷、发颤",
      "pitch_semitones": -1.5,
      "formant_semitones": -0.5,
      "tempo": 0.85,
      "intonation_scale": 0.7,
      "vibrato": { "rate_hz": 4.5, "depth_cents": 40, "rate_jitter_hz": 0.5 },
      "amp_mod": { "rate_hz": 4.5, "depth": 0.2, "sync_with_vibrato": true },
      "eq": [
        { "type": "peak", "freq_hz": 1000, "gain_db": 5, "q": 1.5 },
        { "type": "lowpass", "freq_hz": 5000, "q": 0.707 }
      ],
      "output_gain_db": 0
    },
    {
      "id": "robot",
      "name": "机器人",
      "_desc": "单一电子音高，带金属嗡嗡声，字要清楚",
      "pitch_semitones": 0,
      "formant_semitones": 0,
      "tempo": 1.0,
      "intonation_scale": 0,
      "fixed_f0_hz": 130,
      "comb_filter": { "delay_ms": 7.7, "feedback": 0.5, "mix": 0.35 },
      "bitcrush": { "bit_depth": 12 },
      "eq": [
        { "type": "highpass", "freq_hz": 250, "q": 0.707 },
        { "type": "lowpass", "freq_hz": 4500, "q": 0.707 }
      ],
      "output_gain_db": 0
    },
    {
      "id": "monster",
      "name": "怪兽",
      "_desc": "很低、粗糙、带低吼，空间感大，但要听得清",
      "pitch_semitones": -9,
      "formant_semitones": -5,
      "tempo": 0.9,
      "intonation_scale": 1.0,
      "target_pitch": { "enabled": false, "target_hz": 70, "min_semitones": -12, "max_semitones": -6 },
      "amp_mod": { "rate_hz": 35, "depth": 0.4, "sync_with_vibrato": false },
      "saturation": { "drive_db": 12, "mix": 0.5 },
      "eq": [
        { "type": "peak", "freq_hz": 200, "gain_db": 4, "q": 0.8 },
        { "type": "peak", "freq_hz": 1500, "gain_db": 2, "q": 1.0 },
        { "type": "highshelf", "freq_hz": 5000, "gain_db": -4, "q": 0.707 }
      ],
      "reverb": { "type": "hall", "decay_sec": 1.8, "predelay_ms": 20, "mix": 0.15 },
      "output_gain_db": 0
    }
  ]
}
)json";

}  // namespace velaro::voicefx

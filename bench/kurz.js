// The short mode of the benchmarks: RV_BENCH_KURZ=1 runs one on small data, one round. The test
// suite runs every benchmark so (CTest label "bench"), so that a change that breaks one fails
// there; the figures of a short run say nothing.
'use strict';
const KURZ = process.env.RV_BENCH_KURZ === '1';

// `voll` in a normal run, `kurz` in the short mode.
function jeNachModus(voll, kurz) {
  return KURZ ? kurz : voll;
}

module.exports = { KURZ, jeNachModus };

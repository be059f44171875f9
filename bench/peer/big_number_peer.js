#!/usr/bin/env node
// Times break_infinity.js on the operations that bench/bench_big_number.cpp times, on pools of
// values of the same sizes, and prints nanoseconds per operation (the median of several runs).
//
//   node big_number_peer.js          a table
//   node big_number_peer.js --json   {"add": ns, ...} for scripts/bench-big-number

'use strict';

const DecimalModule = require('break_infinity.js');
const Decimal = DecimalModule.default || DecimalModule;

const POOL_SIZE = 1024;
const POOL_MASK = POOL_SIZE - 1;
const RUNS = 7;
const MIN_RUN_NS = 20_000_000n;

// A small seeded generator, so every run times the same values.
function Random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Values of 1 to maxGroups base-1000 groups, like the C++ pools: a mantissa 1..10 and an
// exponent that puts the value in its top group.
function MakeValues(seed, maxGroups) {
  const random = Random(seed);
  const values = [];
  for (let i = 0; i < POOL_SIZE; ++i) {
    const groups = 1 + Math.floor(random() * maxGroups);
    const exponent = 3 * (groups - 1) + Math.floor(random() * 3);
    values.push(Decimal.fromMantissaExponent(1 + random() * 9, exponent));
  }
  return values;
}

function MakeNumbers(seed, low, high) {
  const random = Random(seed);
  const numbers = [];
  for (let i = 0; i < POOL_SIZE; ++i) {
    numbers.push(low + random() * (high - low));
  }
  return numbers;
}

const values = MakeValues(1, 10);
const otherValues = MakeValues(2, 10);
const smallValues = MakeValues(3, 3);
const factors = MakeNumbers(4, 0.5, 3.0);
const bases = MakeNumbers(5, 2, 22).map((b) => new Decimal(Math.floor(b)));
const exponents = MakeNumbers(6, 2.0, 6.0);
const texts = values.map((v) => v.toString());

// Each operation returns its whole result, as the C++ side keeps each whole BigNumber (or text,
// or truth value) where the compiler must make it.
const operations = {
  add: (i) => values[i].add(otherValues[i]),
  compare: (i) => values[i].lt(otherValues[i]),
  multiply_float: (i) => values[i].mul(factors[i]),
  multiply_big: (i) => values[i].mul(smallValues[i]),
  to_string: (i) => values[i].toString(),
  to_string_full: (i) => values[i].toFixed(0),
  pow_fractional: (i) => Decimal.pow(bases[i], exponents[i]),
  parse: (i) => new Decimal(texts[i]),
};

// Every result is kept in a pool of the same size as the inputs until the run ends, and a
// value from it is read afterwards, so no work can be dropped.
const kept = new Array(POOL_SIZE).fill(null);
let sink = 0;

// One timing loop per operation, each compiled from its own source text: a loop shared by all
// operations would see a different callee at its call site for every operation, and the JIT
// would stop inlining there after the first few (the operations timed later would pay a call
// that the C++ side, with one loop per benchmark, does not). Each loop here sees one callee.
function MakeTimeRun() {
  return new Function('operation', 'kept', 'POOL_MASK', `
    return function TimeRun(iterations) {
      const start = process.hrtime.bigint();
      for (let n = 0, i = 0; n < iterations; ++n, i = (i + 1) & POOL_MASK) {
        kept[i] = operation(i);
      }
      return process.hrtime.bigint() - start;
    };`);
}

function NanosecondsPerOperation(operation) {
  const timeRun = MakeTimeRun()(operation, kept, POOL_MASK);
  // Warm-up (lets the JIT compile the loop), then find a count that runs long enough.
  let iterations = 10_000;
  timeRun(iterations);
  while (timeRun(iterations) < MIN_RUN_NS) {
    iterations *= 2;
  }
  const perOperation = [];
  for (let run = 0; run < RUNS; ++run) {
    perOperation.push(Number(timeRun(iterations)) / iterations);
  }
  perOperation.sort((a, b) => a - b);
  sink += String(kept[POOL_MASK]).length;
  return perOperation[Math.floor(RUNS / 2)];
}

const results = {};
for (const [name, operation] of Object.entries(operations)) {
  results[name] = NanosecondsPerOperation(operation);
}

if (process.argv.includes('--json')) {
  process.stdout.write(JSON.stringify(results) + '\n');
} else {
  for (const [name, ns] of Object.entries(results)) {
    console.log(`${name.padEnd(16)} ${ns.toFixed(2).padStart(10)} ns/op`);
  }
}
// The sink is read so no engine may drop the timed work.
if (Number.isNaN(sink)) {
  process.exitCode = 1;
}

// The damage classes that the inspection data carries (field HZ011), from worst to least:
// name, CSS colour and the plan's sphere colour. One table for the damage mode and the
// condition report.

export const SK = Object.freeze({
  A: Object.freeze({ name: 'sehr stark', farbe: '#e5484d', rgb: Object.freeze([0.9, 0.28, 0.3]) }),
  B: Object.freeze({ name: 'mittel', farbe: '#f5a524', rgb: Object.freeze([0.96, 0.65, 0.14]) }),
  C: Object.freeze({ name: 'sehr gering', farbe: '#3fbf6f', rgb: Object.freeze([0.25, 0.75, 0.44]) }),
});

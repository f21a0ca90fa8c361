// A number from a project field: numbers as they are, numeric strings read, empty and missing
// fields NaN (Number('') would be 0).
export function zahl(v) {
  return typeof v === 'number' ? v : (v == null || v === '' ? NaN : Number(v));
}

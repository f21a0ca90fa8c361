// The plan's view settings `ANS`, switched by the toolbar. They live as long as the page: never
// stored, and kept as they are when another project is opened. Feature modules add their own
// members (`sk`, `geschosse`, `mAnsicht`) when they load.

export const ANS = {
  modus: 'bestand',
  rohre: true,
  real: false,
  schnitt: false,
  symbole: true,
  schrift: true,
  fotos: true,
};

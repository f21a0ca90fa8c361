// Which measures the plan and the side panel show: the selected line's ('leitung') or those of
// all lines ('gesamt'). The choice lives in ANS.mAnsicht and is kept in the browser's storage.

import { jetzt } from '../vertrag.js';

export const M_ANSICHT_SCHLUESSEL = 'rv-massn-ansicht';

export function mAnsichtLesen() {
  try {
    return localStorage.getItem(M_ANSICHT_SCHLUESSEL) === 'gesamt' ? 'gesamt' : 'leitung';
  } catch (_) {
    return 'leitung';
  }
}

export function mGesamt() {
  return jetzt.ANS.mAnsicht === 'gesamt';
}

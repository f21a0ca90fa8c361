// The documents' styles: the side panel's buttons, the overview, the viewer, the message.

export const STIL = `
#doks { display: flex; flex-direction: column; gap: 4px; }
.dokGruppe { font-size: 11px; font-weight: bold; text-transform: uppercase; letter-spacing: 0.06em;
  color: #8fb0cc; margin: 8px 0 2px; }
.dokGruppe:first-child { margin-top: 0; }
button.dokKnopf { width: 100%; text-align: left; font-size: 12px; min-height: 36px; padding: 6px 9px;
  display: flex; gap: 6px; align-items: baseline; }
button.dokKnopf b { flex: 1; min-width: 0; overflow-wrap: anywhere; }
.dokGr { color: #9eb2c8; font-size: 11px; white-space: nowrap; }
#doksBtn { border-color: #d2a84a; }

#dokListe { position: fixed; inset: 0; z-index: 40; background: #000a; }
#dokListe .dokPanel { position: relative; margin: 6vh auto 0; max-width: 640px; max-height: 86vh;
  box-sizing: border-box; overflow-y: auto; background: #111e2d; border: 1px solid #3b5067;
  border-radius: 10px; padding: 14px; display: flex; flex-direction: column; gap: 6px; }
#dokListe .dokKopf { display: flex; align-items: center; gap: 10px; margin-bottom: 4px; }
#dokListe .dokKopf h2 { flex: 1; font-size: 17px; margin: 0; }
.dokZeile { display: flex; gap: 6px; }
.dokZeile .dokKnopf { flex: 1; min-width: 0; }
.dokZeile .dokSpeichern { flex: none; font-size: 12px; min-height: 36px; padding: 6px 10px; }

#pdfAnsicht { position: fixed; inset: 0; z-index: 50; background: #0a121c; display: flex;
  flex-direction: column; }
#pdfAnsicht[hidden] { display: none; }
#pdfAnsicht .pdfKopf { display: flex; flex-wrap: wrap; align-items: center; gap: 8px; padding: 8px 12px;
  background: #111e2d; border-bottom: 1px solid #2b4057; }
#pdfAnsicht .pdfKopf button { min-height: 34px; padding: 5px 11px; font-size: 13px; }
#pdfTitel { flex: 1; min-width: 120px; font-weight: bold; font-size: 15px; white-space: nowrap;
  overflow: hidden; text-overflow: ellipsis; }
#pdfInfo { font-size: 12px; color: #a8c4da; white-space: nowrap; }
#pdfSeiten { position: relative; flex: 1; min-height: 0; overflow: auto; padding: 12px; }
#pdfSeiten .pdfSeite { position: relative; margin: 0 auto 12px; background: #fff; color: #888;
  box-shadow: 0 2px 10px #0008; display: flex; align-items: center; justify-content: center;
  font-size: 14px; }
#pdfSeiten .pdfSeite canvas { display: block; width: 100%; height: 100%; }
.pdfFehler { max-width: 600px; margin: 40px auto; padding: 14px 16px; color: #ffb3b3; background: #3d1a1e;
  border: 1px solid #8a3a42; border-radius: 8px; overflow-wrap: anywhere; }

#dokMeldung { position: fixed; left: 50%; bottom: 18px; transform: translateX(-50%); z-index: 60;
  font-size: 14px; max-width: min(720px, 92vw); box-sizing: border-box; overflow-wrap: anywhere;
  word-break: break-all; padding: 10px 14px; border-radius: 8px;
  color: #e8f3fc; background: #173149; border: 1px solid #3d6a91; box-shadow: 0 4px 14px #0009; }
#dokMeldung.fehler { color: #ffd0d0; background: #3d1a1e; border-color: #8a3a42; }
`;

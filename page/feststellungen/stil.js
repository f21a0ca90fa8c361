// The table's looks, added to the document once when the module loads.
export const STIL = `
#fstTafel {
  position: absolute; left: 10px; right: 10px; bottom: 10px; top: 54px; z-index: 4;
  display: flex; flex-direction: column; gap: 8px; box-sizing: border-box; padding: 10px 12px;
  background: #0d1a29f2; border: 1px solid #3b5067; border-radius: 10px; box-shadow: 0 8px 28px #0008;
}
#fstTafel[hidden] { display: none; }
#fstTafel .fstKopf { display: flex; align-items: center; gap: 10px; }
#fstTafel h2 { margin: 0; font-size: 15px; color: #d6e6f5; }
#fstAnzahl { flex: 1; font-size: 12px; color: #9eb2c8; }
#fstTafel .fstFilter { display: flex; flex-wrap: wrap; align-items: center; gap: 6px; }
#fstSuche {
  flex: 1 1 220px; min-width: 160px; box-sizing: border-box; padding: 7px 9px; font: inherit; font-size: 13px;
  color: #e9f1fa; background: #0a1421; border: 1px solid #3b5067; border-radius: 8px;
}
#fstTafel button { min-height: 32px; padding: 4px 10px; font-size: 12px; }
#fstTafel button[aria-pressed="true"] { background: #156b64; border-color: #42c7b2; }
#fstTafel .fstFoto { font-size: 12px; display: flex; align-items: center; gap: 4px; }
#fstTafel .fstSpalten, #fstListe .fstZeile {
  display: grid; grid-template-columns: minmax(60px, 0.9fr) 74px 58px minmax(120px, 3fr) 56px 52px 40px 70px;
  gap: 6px; align-items: center;
}
#fstTafel .fstSpalten button { min-height: 28px; padding: 2px 6px; text-align: left; background: #14263a; }
#fstListe {
  position: relative; flex: 1; min-height: 0; overflow-y: auto; border: 1px solid #2b4057; border-radius: 8px;
  background: #0a1421;
}
#fstListe .fstZeilen { position: absolute; left: 0; right: 0; top: 0; }
#fstListe .fstZeile {
  height: 30px; box-sizing: border-box; padding: 0 8px; font-size: 12px; cursor: pointer;
  border-bottom: 1px solid #16273a; white-space: nowrap;
}
#fstListe .fstZeile > span { overflow: hidden; text-overflow: ellipsis; }
#fstListe .fstZeile:hover { background: #15283c; }
#fstListe .fstZeile.aktiv { background: #16473f; outline: 1px solid #4ce1c2; outline-offset: -1px; }
#fstListe .fstZeile .kl {
  display: inline-block; min-width: 18px; height: 18px; line-height: 18px; border-radius: 9px; text-align: center;
  font-size: 11px; font-weight: bold; color: #fff;
}
#fstListe .kl.A { background: #b3262b; } #fstListe .kl.B { background: #8a5a00; } #fstListe .kl.C { background: #22703f; }
#fstLeer { padding: 12px; font-size: 12px; color: #9eb2c8; }
`;

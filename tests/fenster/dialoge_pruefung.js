// Runs inside the real window's page (RV_TEST_SKRIPT) once the failed open's alert has been
// answered: two questions and one prompt, which dialoge_test.py answers with the keyboard
// (Enter, Escape, Enter).
const warte = (ms) => new Promise((r) => setTimeout(r, ms));
const fehlerzeile = () => window.__rv.state().log.find((z) => z.includes('FEHLER: '));
for (let i = 0; i < 600 && !(window.__rv && fehlerzeile()); i++) await warte(100);
return {
  fehler: fehlerzeile() || null,
  ja: confirm('Erste Frage des Tests\nMit einer zweiten Zeile'),
  nein: confirm('Zweite Frage des Tests'),
  eingabe: prompt('Eingabe des Tests', 'Vorgabe'),
};

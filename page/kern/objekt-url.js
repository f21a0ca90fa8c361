// The address an element shows, and whether the page made it as an object URL (a project
// picked in the page) that must be released once it is no longer shown. Setting a new address
// releases the old one, so that no caller can forget to.

export function urlHalter() {
  let url = '';
  let frei = false;
  return {
    get url() { return url; },
    setze(neu, eigen) {
      this.freigeben();
      url = neu || '';
      frei = !!(eigen && url);
      return url;
    },
    freigeben() {
      if (url && frei) URL.revokeObjectURL(url);
      url = '';
      frei = false;
    },
  };
}

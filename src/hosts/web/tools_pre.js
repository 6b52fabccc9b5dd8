// The tools page: a scene, template or asset file dropped on the page replaces the file of the
// same name in the page's data folder, and the running scene reloads if it uses it, as a saved
// file reloads on the desktop. A file of a new name is added to scenes/.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  function find(folder, name) {
    for (const entry of FS.readdir(folder)) {
      if (entry === '.' || entry === '..') continue;
      const path = folder + '/' + entry;
      if (FS.isDir(FS.stat(path).mode)) {
        const found = find(path, name);
        if (found) return found;
      } else if (entry === name) {
        return path;
      }
    }
    return null;
  }
  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    for (const file of e.dataTransfer.files) {
      file.arrayBuffer().then(function (bytes) {
        const path = find('/data/scenes', file.name) || '/data/scenes/' + file.name;
        FS.writeFile(path, new Uint8Array(bytes));
        console.log('tools: ' + file.name + ' placed at ' + path);
      });
    }
  });
});

// The leaders for a video mixer's browser source: the first ten ranked rows of the standings, the jumper
// (or team) on the hill marked, and how the last jump moved each. Shown while there is a ranking; drawn
// on a 1920 x 1080 stage and scaled to the page, centred, so that it takes the same share of the picture
// at 1280 x 720 or 3840 x 2160.
'use strict';

(function () {
  const kShown = 10;
  const stage = document.getElementById('stage');
  function fit() {
    const scale = Math.min(innerWidth / 1920, innerHeight / 1080);
    const left = (innerWidth - 1920 * scale) / 2;
    const top = (innerHeight - 1080 * scale) / 2;
    stage.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
  }
  addEventListener('resize', fit);
  fit();

  function part(className, text) {
    const span = document.createElement('span');
    span.className = className;
    span.textContent = text;
    return span;
  }

  const arrows = {up: '▲', down: '▼', new: '●'};

  function show(standings) {
    showConnected(true);
    const team = standings.layout === 'team';
    const ranked = standings.rows.filter((row) => row.rank !== '').slice(0, kShown);
    document.body.dataset.shown = ranked.length > 0 ? 'yes' : 'no';
    document.body.dataset.rankedBy = standings.rankedBy;
    if (ranked.length === 0) return;  // the last table stays underneath while the panel fades out
    document.getElementById('round').textContent = standings.round;
    document.getElementById('class').textContent = standings.class;
    const points = standings.rankedBy === 'first' ? 'first' : 'total';
    document.getElementById('rows').replaceChildren(...ranked.map((row) => {
      const li = document.createElement('li');
      li.dataset.bib = row.bib;
      li.dataset.move = row.move;
      if (row.onHill) li.className = 'onHill';
      li.append(part('rank', row.rank), part('move', arrows[row.move] || ''), part('bib', row.bib),
                part('name', team ? row.affiliation || row.name : row.name),
                part('affiliation', team ? row.nameRoman : row.affiliation), part('points', row[points]));
      return li;
    }));
  }

  followStandings(show, () => {
    showConnected(false);
    document.body.dataset.shown = 'no';
  });
})();

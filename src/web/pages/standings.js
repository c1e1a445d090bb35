// The standings for the speaker: the whole table as the board ranks it, the jumper on the hill marked,
// and how the last change of the ranking moved each row (▲ up, ▼ down, ● newly ranked), from the feed's
// standings (/api/feed?standings). The text grows with the window (standings.css).
'use strict';

(function () {
  const body = document.getElementById('rows');
  let onHill = null;  // the bib last marked on the hill

  function cell(className, text) {
    const td = document.createElement('td');
    td.className = className;
    td.textContent = text;
    return td;
  }

  // "▲2": two places up since the last change; "▼1"; "●" ranked for the first time.
  function moveText(row) {
    const places = Math.abs(Number(row.previousRank) - Number(row.rank));
    if (row.move === 'up') return '▲' + places;
    if (row.move === 'down') return '▼' + places;
    if (row.move === 'new') return '●';
    return '';
  }

  function nameCell(row, team) {
    const td = document.createElement('td');
    td.className = 'name';
    const main = document.createElement('div');
    main.className = 'main';
    main.textContent = team ? row.affiliation || row.name : row.name;
    const sub = document.createElement('div');
    sub.className = 'sub';
    sub.textContent = team ? row.name : row.nameRoman;
    td.append(main, sub);
    return td;
  }

  // The jumper on the hill comes into view when he comes to the hill or his row moves, unless the speaker
  // has scrolled the table himself lately.
  let touched = -Infinity;
  for (const kind of ['wheel', 'touchstart', 'keydown', 'mousedown']) {
    addEventListener(kind, () => { touched = performance.now(); }, {passive: true});
  }
  const kLeaveAlone = 15000;
  const scroller = document.getElementById('scroller');

  // Below the table's heading, whose cells stay at the top while the rows scroll (the head itself
  // scrolls away with the table).
  function wholeInView(tr) {
    const view = scroller.getBoundingClientRect();
    const heading = document.querySelector('#table th').getBoundingClientRect();
    const row = tr.getBoundingClientRect();
    return row.top >= heading.bottom && row.bottom <= view.bottom;
  }
  let onHillAt = -1;  // his row's place, when last shown

  function show(standings) {
    showConnected(true);
    const team = standings.layout === 'team';
    document.body.dataset.rankedBy = standings.rankedBy;
    document.body.dataset.layout = standings.layout;
    document.body.dataset.read = standings.read || '';
    document.getElementById('round').textContent = standings.round;
    document.getElementById('class').textContent = standings.class;
    document.getElementById('competition').textContent = standings.competition;
    const rows = standings.rows.map((row) => {
      const tr = document.createElement('tr');
      tr.dataset.bib = row.bib;
      tr.dataset.move = row.move;
      if (row.onHill) tr.className = 'onHill';
      tr.append(cell('rank', row.rank), cell('move', moveText(row)), cell('bib', row.bib), nameCell(row, team),
                cell('affiliation', row.affiliation), cell('first points', row.first),
                cell('second points', row.second), cell('total points', row.total));
      return tr;
    });
    body.replaceChildren(...rows);
    document.getElementById('empty').hidden = rows.length > 0;
    const at = standings.rows.findIndex((row) => row.onHill);
    const bib = at >= 0 ? standings.rows[at].bib : null;
    if (at >= 0 && (bib !== onHill || at !== onHillAt) && performance.now() - touched > kLeaveAlone &&
        !wholeInView(rows[at]))
      rows[at].scrollIntoView({block: 'center'});
    onHill = bib;
    onHillAt = at;
  }

  followStandings(show, () => showConnected(false));
})();

// The jumper on the hill as a lower third: bib (team and member in team events), names, affiliation and
// the figures of the round in progress, from the board's plain words. Shown only while a jumper is on
// the hill; hidden while the round is prepared, between jumpers and while the board is gone.
'use strict';

(function () {
  // The stage as large as the page allows, across its middle and on its bottom edge: at 1280 x 720 or
  // 3840 x 2160 the third takes the share of the picture it takes at 1920 x 1080.
  const stage = document.getElementById('stage');
  function fit() {
    const scale = Math.min(innerWidth / 1920, innerHeight / 1080);
    const left = (innerWidth - 1920 * scale) / 2;
    const top = innerHeight - 1080 * scale;
    stage.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
  }
  addEventListener('resize', fit);
  fit();

  function set(id, text) {
    document.getElementById(id).textContent = text;
    const cell = document.getElementById(id + 'Cell');
    if (cell) cell.hidden = text === '';
  }

  // What the round in progress shows: the trial jump, the first round, or the second with the total.
  function figures(board) {
    const first = board.rounds.first;
    if (board.roundCode === '3') return {speed: first.speed, distance: first.distance, points: '', rank: ''};
    if (board.roundCode === '1') return {speed: '', distance: first.distance, points: first.total, rank: first.rank};
    return {speed: '', distance: board.rounds.second.distance, points: board.total.points, rank: board.total.rank};
  }

  function teamFigures(board) {
    const team = board.roundCode === '1' || board.team.total.points === '' ? board.team.first : board.team.total;
    return board.layout === 'team' && board.roundCode !== '3' ? team : {points: '', rank: ''};
  }

  function show(board) {
    showConnected(true);
    const shown = board.onHill;
    document.body.dataset.shown = shown ? 'yes' : 'no';
    if (!shown) return;  // the last jumper's texts stay underneath while the third fades out
    const j = board.jumper;
    set('round', board.round);
    set('bib', j.team !== '' ? `${j.team}-${j.member}` : j.bib);
    set('name', j.name);
    set('nameRoman', j.nameRoman);
    set('affiliation', j.affiliation);
    const f = figures(board);
    for (const key of ['speed', 'distance', 'points', 'rank']) set(key, f[key]);
    const t = teamFigures(board);
    set('teamPoints', t.points);
    set('teamRank', t.rank);
    document.getElementById('team').hidden = t.points === '' && t.rank === '';
  }

  followBoard(show, () => {
    showConnected(false);
    document.body.dataset.shown = 'no';
  });
})();

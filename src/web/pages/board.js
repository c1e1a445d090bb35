// The whole board: the window's controls as /api/layout describes them, filled from the feed with each
// control's text, visibility and colour, and the layout's heights. Scaled to fill the browser's window.
// On a phone held upright the page shows instead the jumper on the hill and the next one (#phone, from
// the board's plain words); board.css chooses which.
'use strict';

(function () {
  const stage = document.getElementById('board');
  let described = null;  // the window as /api/layout describes it
  let height = 0;  // the board's height in the window's pixels, by layout

  function fit() {
    if (!described) return;
    const scale = Math.min(innerWidth / described.width, innerHeight / height);
    const left = (innerWidth - described.width * scale) / 2;
    const top = (innerHeight - height * scale) / 2;
    stage.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
  }

  function build(layout) {
    described = layout;
    document.title = layout.title;
    document.body.style.background = layout.background;
    stage.style.width = layout.width + 'px';
    for (const c of layout.controls) {
      const el = document.createElement('div');
      el.id = c.name;
      el.className = c.kind + (c.align === 'right' ? ' right' : '');
      Object.assign(el.style, {
        left: c.x + 'px', top: c.y + 'px', height: c.height + 'px',
        [c.kind === 'label' ? 'minWidth' : 'width']: c.width + 'px',
        fontSize: c.font.px + 'px', fontWeight: c.font.bold ? 'bold' : 'normal',
        background: c.background || 'transparent',
      });
      if (c.kind !== 'panel') el.textContent = c.text;
      el.hidden = !c.visible;
      (c.parent ? document.getElementById(c.parent) : stage).appendChild(el);
    }
    // The banner of a board that keeps running while its database cannot be read, over the top of
    // the results frame as in the window.
    const frame = layout.controls.find((c) => c.name === 'Panel4');
    const down = document.createElement('div');
    down.id = 'down';
    Object.assign(down.style, {left: frame.x + 'px', top: frame.y + 'px', width: frame.width + 'px'});
    down.hidden = true;
    stage.appendChild(down);
    setLayout('stored');
  }

  function showDown(board) {
    const down = document.getElementById('down');
    down.hidden = board.state !== 'database-down' || !board.failingSince;
    if (down.hidden) return;
    // The window's HH:mm:ss in local time, whatever the browser's language: a locale's own format may
    // drop the hour's leading zero or write midnight as 24.
    const t = new Date(board.failingSince);
    const since = [t.getHours(), t.getMinutes(), t.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
    down.textContent = `データベースを読めません（${since} から）。\n表示は最後に読めた内容です。再接続を続けています。`;
  }

  function setText(id, text) {
    const el = document.getElementById(id);
    if (el.textContent !== text) el.textContent = text;
  }

  // The phone's view: what the window shows of the jumper on the hill, the round's figures, the team's,
  // and who jumps next.
  function showPhone(board) {
    const j = board.jumper;
    const first = board.rounds.first;
    const second = board.rounds.second;
    const trial = board.roundCode === '3';
    const secondRound = board.roundCode !== '1' && !trial;
    setText('phoneRound', board.round);
    setText('phoneBib', j.team !== '' ? `${j.team}-${j.member}` : j.bib);
    setText('phoneName', j.name);
    setText('phoneRoman', j.nameRoman);
    setText('phoneAffiliation', j.affiliation);
    setText('phoneFirstHeading', trial ? `試技 ${first.heading}` : '１本目');
    setText('phoneDistance1', first.distance);
    setText('phonePoints1', trial ? '' : first.total);
    setText('phoneRank1', trial ? '' : first.rank);
    document.getElementById('phoneSecond').hidden = !secondRound;
    document.getElementById('phoneTotal').hidden = !secondRound;
    setText('phoneDistance2', second.distance);
    setText('phonePoints2', second.total);
    setText('phoneRank2', second.rank);
    setText('phonePointsTotal', board.total.points);
    setText('phoneRankTotal', board.total.rank);
    const team = board.layout === 'team' && !trial;
    document.getElementById('phoneTeam').hidden = !team;
    document.getElementById('phoneTeamSecond').hidden = !secondRound;
    document.getElementById('phoneTeamTotal').hidden = !secondRound;
    setText('phoneTeamPoints1', board.team.first.points);
    setText('phoneTeamRank1', board.team.first.rank);
    setText('phoneTeamPoints2', board.team.second.points);
    setText('phoneTeamRank2', board.team.second.rank);
    setText('phoneTeamPointsTotal', board.team.total.points);
    setText('phoneTeamRankTotal', board.team.total.rank);
    const next = board.next;
    setText('phoneNextBib', next.team !== '' ? `${next.team}-${next.member}` : next.bib);
    setText('phoneNextName', next.name);
    setText('phoneNextAffiliation', next.affiliation);
    document.getElementById('phoneNext').hidden = next.bib === '' && next.name === '';
    const down = document.getElementById('down');
    const phoneDown = document.getElementById('phoneDown');
    phoneDown.hidden = down.hidden;
    phoneDown.textContent = down.textContent;
  }

  // The results frame and the next competitor's strip follow the layout, as in the window.
  function setLayout(name) {
    const g = described.layouts[name];
    height = g.height;
    stage.style.height = height + 'px';
    document.getElementById('Panel4').style.height = g.resultsFrameHeight + 'px';
    document.getElementById('Panel1').style.top = g.nextPanelTop + 'px';
    fit();
  }

  function show(board) {
    for (const [name, field] of Object.entries(board.fields)) {
      const el = document.getElementById(name);
      if (!el) continue;
      if (el.className !== 'panel' && el.textContent !== field.text) el.textContent = field.text;
      el.hidden = !field.visible;
      const colour = described.colours[field.colour];
      if (colour) el.style.background = colour;
    }
    setLayout(board.layout);
    showDown(board);
    showPhone(board);
    document.body.dataset.lastRefresh = board.lastRefresh || '';
    showConnected(true);
  }

  addEventListener('resize', fit);
  boardLayout().then((layout) => {
    build(layout);
    followBoard(show, () => showConnected(false));
  });
})();

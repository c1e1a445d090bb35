// The board's feed: a WebSocket that brings the board's JSON at once and again at every change. When the
// board goes away (closed, restarted, the network down) it says so and tries again until it is back.
'use strict';

function followBoard(onBoard, onGone) {
  let wait = 500;
  function open() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const socket = new WebSocket(scheme + location.host + '/api/feed');
    socket.onmessage = (message) => {
      wait = 500;
      onBoard(JSON.parse(message.data));
    };
    socket.onclose = () => {
      onGone();
      setTimeout(open, wait);
      wait = Math.min(wait * 2, 4000);
    };
  }
  open();
}

// The page's state for people and for tests: "waiting" until the board is there, then "live".
function showConnected(live) {
  document.body.dataset.state = live ? 'live' : 'waiting';
}

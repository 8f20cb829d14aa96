// The script of an HTML page whose movie has buttons: a press or Enter or
// Space on a focused button runs its release actions on the page's frames,
// which are the positions of its CSS animations. No dependencies, no
// request; it holds no '<' or '&', so that it reads the same as XML.
#pragma once

namespace swfgen::playback {

// $ID, $RATE, $FRAMES and $ACTIONS (frame index to action codes: S stop,
// P play, n next frame, p previous frame, gK; go to frame K) are filled in.
inline constexpr const char* kPageScript =
    R"js((()=>{const s=document.getElementById("$ID"),r=$RATE,F=$FRAMES,A=$ACTIONS;
let f=0,p=!1,t=0,j=!1;
const an=()=>s.getAnimations({subtree:!0});
const now=()=>{const a=an()[0];if(j||!a)return f;const g=a.effect.getComputedTiming();return Math.min(F-1,Math.floor((g.progress||0)*F))};
const show=()=>{for(const a of an()){a.effect.updateTiming({iterations:1/0,delay:0});a.pause();a.currentTime=(f+.5)*1e3/r}};
const run=(o,d)=>{for(const m of o.matchAll(/g(\d+);|./g)){const c=m[0];if(c=="S")p=!1;else if(c=="P")p=!0;else{const k=c=="n"?f+1:c=="p"?f-1:+m[1];p=!1;if(k>=0)if(F>k)if(k!=f){f=k;show();if(d>64)return;if(A[f])run(A[f],d+1)}}}};
const tick=()=>{if(!p){clearInterval(t);return}f=F>f+1?f+1:0;show();if(A[f])run(A[f],0)};
const go=b=>{f=now();j=!0;clearInterval(t);run(b.dataset.a,0);show();if(p)t=setInterval(tick,1e3/r)};
s.addEventListener("click",e=>{const b=e.target.closest(".b");if(b)go(b)});
s.addEventListener("keydown",e=>{const b=e.target.closest(".b");if(b)if(e.key=="Enter"||e.key==" "){e.preventDefault();go(b)}})})())js";

}  // namespace swfgen::playback
